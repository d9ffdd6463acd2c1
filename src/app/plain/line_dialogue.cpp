#include "app/plain/line_dialogue.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/form/id_form.h"
#include "app/form/id_text.h"
#include "app/id_file/dos_errors.h"
#include "app/reports/exit_codes.h"
#include "toolkit/message_box.h"
#include "toolkit/text.h"

namespace line_dialogue {

namespace {

LineTerminal* terminal = nullptr;
ExitHandler exitHandler = nullptr;

const ByteString LineEnd(std::string_view("\n"));

void Say(const ByteString& text) { terminal->Write(text + LineEnd); }

ByteString WithoutTrailingBlanks(ByteString text) {
  while (!text.Empty() && text.At(text.Length()) == ' ') {
    text.Truncate(text.Length() - 1);
  }
  return text;
}

ByteString WithoutLeadingBlanks(const ByteString& text) {
  int first = 1;
  while (first <= text.Length() && text.At(first) == ' ') {
    ++first;
  }
  ByteString rest;
  for (int i = first; i <= text.Length(); ++i) {
    rest.Append(text.At(i));
  }
  return rest;
}

ByteString Trimmed(const ByteString& text) {
  return WithoutLeadingBlanks(WithoutTrailingBlanks(text));
}

// The end: a signal noted meanwhile decides as it does for the form.
[[noreturn]] void End(int exitCode) {
  if (const int signal = terminal->PendingSignal(); signal == SIGINT) {
    exitCode = exit_code::Break;
    terminal->Write(terminal->EchoesBreak() ? LineEnd : "^C" + LineEnd);
  } else if (signal != 0) {
    exitCode = exit_code::SignalBase + signal;
  }
  terminal->Release();
  exitHandler(exitCode);
  std::exit(exitCode);
}

// The end of the terminal's input ends the run as a break does, with its mark.
[[noreturn]] void EndAtClose() {
  terminal->Write("^C" + LineEnd);
  End(exit_code::Break);
}

[[noreturn]] void EndWithReport(std::int16_t errorNumber) {
  if (errorNumber == 0) {
    End(exit_code::Done);
  }
  Say(WriteErrorReport(errorNumber));
  End(exit_code::WriteError);
}

// One answer to the question, after the rule; asked again after a stop.
struct Answer {
  id_text::Outcome outcome;
  bool changed;  // the rule changed what was typed
};
Answer Ask(const ByteString& question) {
  for (;;) {
    terminal->Write(question);
    id_text::Reader reader;
    switch (terminal->ReadLine(reader)) {
      case LineTerminal::Ending::Line:
        return Answer{reader.FirstLine(), reader.Changed()};
      case LineTerminal::Ending::Closed:
        EndAtClose();
      case LineTerminal::Ending::Signal:
        End(exit_code::Break);
      case LineTerminal::Ending::Resumed:
        terminal->Write(LineEnd);
        break;
    }
  }
}

// The line's question, with its text where Enter keeps one: "1. Zeile [MUSTER GMBH]: ".
ByteString LineQuestion(int index, const ByteString& current) {
  ByteString question = IdLinePrompt(index);
  question.Truncate(question.Length() - 2);  // ": "
  if (!current.Empty()) {
    question.Append(ByteString(" ["));
    question.Append(current);
    question.Append(']');
  }
  question.Append(ByteString(": "));
  return question;
}

void AskLine(int index) {
  const ByteString current = WithoutTrailingBlanks(IdLines[index]);
  for (;;) {
    const Answer answer = Ask(LineQuestion(index, current));
    const id_text::Outcome& outcome = answer.outcome;
    if (outcome.problem == id_text::Problem::TooLong) {
      char text[40];
      std::snprintf(text, sizeof text, "Mehr als %d Zeichen.", IdLineWidth);
      Say(ByteString(text));
      continue;
    }
    if (outcome.problem != id_text::Problem::None) {
      // The terminal gives only UTF-8, so the one other problem is a refused character.
      terminal->Write("Nicht erlaubt: ");
      terminal->WriteCharacter(outcome.character);
      terminal->Write(LineEnd);
      continue;
    }
    const IdLine& typed = outcome.lines[0];
    if (typed.Empty()) {
      return;  // Enter alone keeps the line
    }
    IdLines[index] = typed;
    if (answer.changed) {
      Say("[" + ByteString(typed) + "]");
    }
    return;
  }
}

// J or N, S or A: the first of the two is true. Anything else asks again.
bool AskChoice(const ByteString& question, std::uint8_t yes, std::uint8_t no) {
  for (;;) {
    const Answer answer = Ask(question);
    const ByteString given = Trimmed(answer.outcome.lines[0]);
    if (answer.outcome.problem == id_text::Problem::None && given.Length() == 1 &&
        (given.At(1) == yes || given.At(1) == no)) {
      return given.At(1) == yes;
    }
  }
}

// A box's text line by line, without the empty lines and the blanks that centred them.
template <typename Each>
void ForEachBoxLine(const char* text, Each each) {
  const ByteString whole(text);
  CharSet breaks;
  breaks.Add(LineBreakChar);
  for (int position = 1; position <= whole.Length();) {
    const ByteString line = Trimmed(NextToken(whole, position, breaks));
    if (!line.Empty()) {
      each(line);
    }
  }
}

bool Confirmed() {
  for (const IdLine& line : IdLines) {
    Say("[" + ByteString(line) + "]");
  }
  ByteString question;
  ForEachBoxLine(ConfirmText, [&](const ByteString& line) { question = line; });
  return AskChoice(question + " (J/N) ", 'J', 'N');
}

bool OverwriteWanted() {
  ForEachBoxLine(OverwriteText, Say);
  return AskChoice("Schreiben oder ABBRUCH? (S/A) ", 'S', 'A');
}

void SayIntroduction() {
  Say(Trimmed(IdFormTitle));
  int row = IdFormTitleRow;
  for (const Instruction& line : IdFormInstructions) {
    if (line.row > row + 1) {
      Say("");
    }
    Say(line.text);
    row = line.row;
  }
  Say("");
}

}  // namespace

void Run(LineTerminal& lineTerminal, IdFolder& folder, const IdLineSet& initialLines,
         ExitHandler handler) {
  terminal = &lineTerminal;
  exitHandler = handler;
  SayIntroduction();
  IdLines = initialLines;
  do {
    for (int i = 0; i < IdLineCount; ++i) {
      AskLine(i);
    }
    FillIdLines();
  } while (!Confirmed());
  EndWithReport(StoreIdLines(folder, OverwriteWanted));
}

}  // namespace line_dialogue
