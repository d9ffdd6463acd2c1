#pragma once

#include <cstdint>

#include "app/id_file/id_file.h"
#include "toolkit/char_set.h"

namespace id_form_detail {
constexpr CharSet AllowedIdCharsValue() {
  CharSet set;
  set.AddRange(0x20, 0x60);  // blank, digits, capitals and the symbols between them
  set.AddRange(0x7B, 0x7E);  // { | } ~
  set.Add(0x8E).Add(0x99).Add(0x9A).Add(0xE1);  // Ä Ö Ü ß
  return set;
}
}  // namespace id_form_detail

// What the four lines may hold; the editor raises lower case into it.
inline constexpr CharSet AllowedIdChars = id_form_detail::AllowedIdCharsValue();

// Lines 1 to 4 at index 0 to 3.
extern IdLineSet IdLines;

// The form's texts, which the line mode shows too.
inline constexpr const char* IdFormTitle = " ID-File Eingabe  ";
inline constexpr int IdFormTitleRow = 6;
struct Instruction {
  int row;
  const char* text;
};
inline constexpr Instruction IdFormInstructions[] = {
    {12, "Bitte  geben Sie hier den Text ein, den Sie auf Ihrem Blatt"},
    {13, "mit der Lizenznummer finden."},
    {15, "Achten Sie bitte auf die EXAKTE Eingabe!"},
};
// The boxes' texts, LineBreakChar between their lines.
inline constexpr const char* ConfirmText = "||   Stimmt diese Eingabe?";
inline constexpr const char* OverwriteText =
    "|Das File PELu.ID existiert|bereits!|\x9A"
    "berschreiben oder Abbruch?";
// "1. Zeile: " for index 0, up to "4. Zeile: ".
ByteString IdLinePrompt(int index);

// After JA: IdLines into pelu.ID in folder, with overwriteWanted asked where a file is
// there; notes the status. Gives the error number for the report, 0 where the file was
// written or kept.
std::int16_t StoreIdLines(IdFolder& folder, bool (*overwriteWanted)());

// The form, its confirmation and the file in folder; ends the process on every path. The
// lines start as given: empty, or a stored file's, whose editors then start as after NEIN.
[[noreturn]] void EnterIdentification(IdFolder& folder,
                                      const IdLineSet& initialLines = IdLineSet{});

// The program proper, after the integrity check and after the console and the toolkit
// have started, on pelu.ID in folder: the display scheme, then the form; ends the process.
[[noreturn]] void MainRoutine(const ByteString& firstParameter, IdFolder& folder,
                              const IdLineSet& initialLines = IdLineSet{});

// The form's fixed parts on a screen cleared in NormalAttr.
void DrawIdForm();
// One pass: labels, the four editors, the filling to IdLineWidth.
void EditIdLines();
// Each of IdLines filled with blanks to IdLineWidth.
void FillIdLines();
// Puts the start video mode back, reports a write error and ends the process.
[[noreturn]] void EndIdentification(std::int16_t errorNumber);
