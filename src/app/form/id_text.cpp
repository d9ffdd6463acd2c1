#include "app/form/id_text.h"

#include <optional>

#include "app/form/id_form.h"
#include "console/combining_marks.h"
#include "console/control_chars.h"
#include "console/cp437.h"
#include "toolkit/line_editor.h"

namespace id_text {

namespace {

using console::CarriageReturn;
using console::LineFeed;

Problem ProblemOf(text_decoding::Fault fault) {
  switch (fault) {
    case text_decoding::Fault::None:
      break;
    case text_decoding::Fault::InvalidUtf8:
      return Problem::InvalidUtf8;
    case text_decoding::Fault::HalfUnit:
      return Problem::HalfUnit;
    case text_decoding::Fault::UnpairedSurrogate:
      return Problem::UnpairedSurrogate;
  }
  return Problem::None;
}

}  // namespace

void Reader::Fail(Problem problem, int column, char32_t character) {
  problem_ = problem;
  problemLine_ = line_ + 1;
  problemColumn_ = column;
  problemCharacter_ = character;
}

void Reader::Take(char32_t character) {
  if (line_ >= IdLineCount) {
    Fail(Problem::TooManyLines, 1);
    return;
  }
  if (console::IsCombiningMark(character)) {
    TakeMark(character);
    return;
  }
  std::optional<std::uint8_t> typed = console::Cp437FromUnicode(character);
  std::optional<std::uint8_t> taken =
      typed ? AcceptedChar(*typed, AllowedIdChars) : std::optional<std::uint8_t>();
  if (!taken) {
    Fail(Problem::NotAllowed, column_ + 1, character);
    return;
  }
  if (column_ >= IdLineWidth) {
    Fail(Problem::TooLong, column_ + 1);
    return;
  }
  lines_[line_].Append(*taken);
  changed_ = changed_ || *taken != *typed;
  ++column_;
  lastTaken_ = character;
}

// U+0308 after A, O or U makes its umlaut, as in the form; any other combining mark
// changes its letter into one that the editor would not take.
void Reader::TakeMark(char32_t mark) {
  char32_t composed =
      column_ > 0 && mark == console::CombiningDiaeresis ? console::WithDiaeresis(lastTaken_) : 0;
  lastTaken_ = 0;  // a second mark has no letter of its own
  std::optional<std::uint8_t> taken;
  if (composed != 0) {
    taken = AcceptedChar(*console::Cp437FromUnicode(composed), AllowedIdChars);
  }
  if (!taken) {
    Fail(Problem::NotAllowed, column_ > 0 ? column_ : 1, mark);
    return;
  }
  lines_[line_].Set(column_, *taken);
  changed_ = true;
}

void Reader::EndLine() {
  if (line_ >= IdLineCount) {
    Fail(Problem::TooManyLines, 1);
    return;
  }
  ++line_;
  column_ = 0;
  lastTaken_ = 0;
}

void Reader::Feed(std::uint8_t byte) {
  if (Failed()) {
    return;
  }
  const text_decoding::Step step = decoder_.Feed(byte);
  if (step.fault != text_decoding::Fault::None) {
    Fail(ProblemOf(step.fault), column_ + 1);
  } else if (step.hasCharacter) {
    FeedCharacter(step.character);
  }
}

void Reader::FeedCharacter(char32_t character) {
  if (Failed()) {
    return;
  }
  if (carriageReturn_) {
    carriageReturn_ = false;
    if (character == LineFeed) {
      EndLine();
      return;
    }
    // A carriage return of its own is a control character like any other.
    Take(CarriageReturn);
    if (Failed()) {
      return;
    }
  }
  if (character == LineFeed) {
    EndLine();
  } else if (character == CarriageReturn) {
    carriageReturn_ = true;
  } else {
    Take(character);
  }
}

// A character or a carriage return left unfinished where the text ends.
void Reader::SettleEnd() {
  if (Failed()) {
    return;
  }
  if (const text_decoding::Fault fault = decoder_.Finish(); fault != text_decoding::Fault::None) {
    Fail(ProblemOf(fault), column_ + 1);
  } else if (carriageReturn_) {
    Take(CarriageReturn);
  }
}

Outcome Reader::Finish() const {
  Reader end = *this;
  end.SettleEnd();
  if (!end.Failed() && end.column_ > 0) {
    end.EndLine();  // the last line end may be missing
  }
  if (!end.Failed() && end.line_ < IdLineCount) {
    end.Fail(Problem::TooFewLines, 1);
  }
  Outcome outcome{end.problem_, end.problemLine_, end.problemColumn_, end.problemCharacter_, {}};
  if (end.Failed()) {
    return outcome;
  }
  outcome.lines = lines_;
  for (IdLine& line : outcome.lines) {
    while (line.Length() < IdLineWidth) {
      line.Append(' ');
    }
  }
  return outcome;
}

Outcome Reader::FirstLine() const {
  Reader end = *this;
  end.SettleEnd();
  Outcome outcome{end.problem_, end.problemLine_, end.problemColumn_, end.problemCharacter_, {}};
  if (!end.Failed()) {
    outcome.lines[0] = lines_[0];
  }
  return outcome;
}

Outcome Read(const std::uint8_t* bytes, int length) {
  Reader reader;
  for (int i = 0; i < length && !reader.Failed(); ++i) {
    reader.Feed(bytes[i]);
  }
  return reader.Finish();
}

}  // namespace id_text
