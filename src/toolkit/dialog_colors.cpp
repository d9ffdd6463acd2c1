#include "toolkit/dialog_colors.h"

#include "toolkit/display.h"

DialogColorSet DialogColors{};

void SetDialogColors(Attr frame, Attr buttonBox, Attr exclamation, Attr question, Attr stop,
                     Attr frown, Attr smile, Attr message, Attr selectedButton, Attr button) {
  DialogColors = DialogColorSet{frame, buttonBox, exclamation, question,       stop,
                                frown, smile,     message,     selectedButton, button};
}

void SetDialogColors(const DialogColorSet& preset) {
  SetDialogColors(preset.FrameAttr, preset.ButtonBoxAttr, preset.ExclamationAttr,
                  preset.QuestionAttr, preset.StopAttr, preset.FrownAttr, preset.SmileAttr,
                  preset.MessageAttr, preset.SelectedButtonAttr, preset.ButtonAttr);
}

void InitDialogColors() { SetDialogColors(IsColorDisplay ? ColorDialogPreset : MonoDialogPreset); }
