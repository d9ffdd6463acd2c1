#include "app/form/id_form.h"

#include <optional>

#include "app/form/display_selection.h"
#include "app/id_file/dos_errors.h"
#include "app/reports/exit_codes.h"
#include "app/reports/messages.h"
#include "app/reports/status_report.h"
#include "console/console.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_box.h"
#include "toolkit/text.h"

IdLineSet IdLines{};

namespace {

// The same in both schemes.
constexpr Attr FieldAttr = 0x70;
constexpr int FieldColumn = 20;
constexpr int FieldRowBase = 17;  // line i on row 17 + i
constexpr int TitleColumn = 31;
constexpr int TitleWidth = 18;
constexpr int InstructionColumn = 10;
constexpr std::int16_t FirstButton = 1;
constexpr std::int16_t ConfirmYes = 1;
constexpr std::int16_t OverwriteAbort = 2;

int FieldRow(int index) { return FieldRowBase + index + 1; }

// The prompt without its blank, then blanks over the whole field.
ByteString Label(int index) {
  ByteString label = IdLinePrompt(index);
  label.Truncate(label.Length() - 1);
  return label + RepeatChar(IdLineWidth + 1, ' ');
}

void DrawLabels() {
  console::CurrentAttr = LabelAttr;
  for (int i = 0; i < IdLineCount; ++i) {
    console::MoveCursor(FieldColumn, FieldRow(i));
    console::WriteText(Label(i));
  }
}

bool Confirmed() {
  return MessageBox(IconStop, ConfirmText, FirstButton, "    JA|   NEIN") == ConfirmYes;
}

bool OverwriteWanted() {
  return MessageBox(IconStop, OverwriteText, FirstButton, "Schreiben| ABBRUCH") != OverwriteAbort;
}

}  // namespace

ByteString IdLinePrompt(int index) {
  ByteString prompt;
  prompt.Append(static_cast<std::uint8_t>('1' + index));
  prompt.Append(ByteString(". Zeile: "));
  return prompt;
}

void DrawIdForm() {
  console::CurrentAttr = NormalAttr;
  console::ClearWindow();
  console::CurrentAttr = TitleAttr;
  console::MoveCursor(TitleColumn, 5);
  console::WriteLine(RepeatChar(TitleWidth, ' '));
  console::MoveCursor(TitleColumn, IdFormTitleRow);
  console::WriteLine(IdFormTitle);
  console::MoveCursor(TitleColumn, 7);
  console::WriteLine(RepeatChar(TitleWidth, ' '));
  console::CurrentAttr = NormalAttr;
  for (const Instruction& line : IdFormInstructions) {
    console::MoveCursor(InstructionColumn, line.row);
    console::WriteLine(line.text);
  }
}

void EditIdLines() {
  DrawLabels();
  for (int i = 0; i < IdLineCount; ++i) {
    IdLines[i] = EditLine(IdLinePrompt(i), IdLines[i], IdLineWidth, FieldAttr, FieldColumn,
                          FieldRow(i), AllowedIdChars);
  }
  FillIdLines();
}

// The field's own blanks are not part of the text; the file wants them.
void FillIdLines() {
  for (IdLine& line : IdLines) {
    line = ByteString(line) + RepeatChar(IdLineWidth + 1, ' ');
  }
}

void EndIdentification(std::int16_t errorNumber) {
  console::SetVideoMode(SavedVideoMode);
  if (errorNumber == 0) {
    console::EndProgram(exit_code::Done);
  }
  console::WriteLine(WriteErrorReport(errorNumber));
  // A log of standard error gets the report too, as from --from.
  if (!messages::StandardErrorIsTheTerminal()) {
    messages::ReportWriteError(errorNumber);
  }
  console::EndProgram(exit_code::WriteError);
}

namespace {

// Schreiben lets the write replace pelu.ID; ABBRUCH keeps it, noted so, and gives nothing.
std::optional<Overwrite> AskOverwrite(bool (*overwriteWanted)()) {
  if (overwriteWanted()) {
    return Overwrite::Yes;
  }
  status_report::Note(status_report::Ending::Kept);
  return std::nullopt;
}

}  // namespace

std::int16_t StoreIdLines(IdFolder& folder, bool (*overwriteWanted)()) {
  std::optional<Overwrite> overwrite =
      IdFileExists(folder) ? AskOverwrite(overwriteWanted) : Overwrite::No;
  // A file that came after the test is asked about as if it had been there.
  while (overwrite && WriteIdFile(folder, IdLines, *overwrite) == WriteOutcome::NameTaken) {
    overwrite = AskOverwrite(overwriteWanted);
  }
  if (!overwrite) {
    return 0;
  }
  const std::int16_t result = IoResult(folder);
  status_report::Note(result == 0 ? status_report::Ending::Written : status_report::Ending::Failed,
                      result);
  return result;
}

void EnterIdentification(IdFolder& folder, const IdLineSet& initialLines) {
  DrawIdForm();
  IdLines = initialLines;
  do {
    EditIdLines();
  } while (!Confirmed());
  EndIdentification(StoreIdLines(folder, OverwriteWanted));
}

void MainRoutine(const ByteString& firstParameter, IdFolder& folder,
                 const IdLineSet& initialLines) {
  ChooseDisplayScheme(firstParameter);
  EnterIdentification(folder, initialLines);
}
