#pragma once

#include "console/screen_buffer.h"

// The ten attribute roles of the message box, in the order of SetDialogColors.
struct DialogColorSet {
  Attr FrameAttr;
  Attr ButtonBoxAttr;
  Attr ExclamationAttr;
  Attr QuestionAttr;
  Attr StopAttr;
  Attr FrownAttr;
  Attr SmileAttr;
  Attr MessageAttr;
  Attr SelectedButtonAttr;
  Attr ButtonAttr;
  constexpr bool operator==(const DialogColorSet&) const = default;
};

inline constexpr DialogColorSet ColorDialogPreset{0x30, 0x30, 0x31, 0x3E, 0x4F,
                                                  0x47, 0x30, 0x30, 0x70, 0x30};
inline constexpr DialogColorSet MonoDialogPreset{0x07, 0x07, 0x07, 0x07, 0x07,
                                                 0x70, 0x07, 0x07, 0x70, 0x07};

extern DialogColorSet DialogColors;

void SetDialogColors(Attr frame, Attr buttonBox, Attr exclamation, Attr question, Attr stop,
                     Attr frown, Attr smile, Attr message, Attr selectedButton, Attr button);
// Stores a whole preset through SetDialogColors.
void SetDialogColors(const DialogColorSet& preset);
void InitDialogColors();
