#pragma once

#include <cstdint>

#include "app/form/text_decoding.h"
#include "app/id_file/id_file.h"

// The four identification lines given as text instead of typed: UTF-8 or UTF-16 as
// text_decoding reads them, one line each, LF or CR LF, the last line end optional. Every character
// goes through the line editor's rule with AllowedIdChars, so the lines hold what typing them into
// the form would give; A, O or U with U+0308 (decomposed, NFD) is its umlaut, as in the form.
namespace id_text {

enum class Problem : std::uint8_t {
  None,
  NotAllowed,         // a character the editor would drop
  TooLong,            // more than IdLineWidth characters
  InvalidUtf8,        // a byte sequence that is no UTF-8 character
  HalfUnit,           // UTF-16 with an odd byte count
  UnpairedSurrogate,  // UTF-16 with a surrogate alone
  TooFewLines,        // the text ended before line IdLineCount
  TooManyLines,       // something after line IdLineCount
};

// The first problem found: where it is (1-based, in characters) and which character.
struct Outcome {
  Problem problem;
  int line;
  int column;
  char32_t character;  // for NotAllowed
  IdLineSet lines;     // filled with blanks to IdLineWidth when there is no problem
};

// Takes the text byte by byte, so that a file of any size is read in small pieces.
class Reader {
 public:
  void Feed(std::uint8_t byte);
  // A character decoded already, for a caller that reads the terminal's own encoding.
  void FeedCharacter(char32_t character);
  // The end of the text.
  [[nodiscard]] Outcome Finish() const;
  [[nodiscard]] bool Failed() const { return problem_ != Problem::None; }
  // Where the next character would stand.
  [[nodiscard]] int Line() const { return line_ + 1; }
  [[nodiscard]] int Column() const { return column_ + 1; }
  // For a caller that takes one line at a time and feeds it without its line end: that
  // line as lines[0], unfilled, or the problem that its end would show.
  [[nodiscard]] Outcome FirstLine() const;
  // The rule changed a character it took: raised it to upper case, or made an umlaut.
  [[nodiscard]] bool Changed() const { return changed_; }

 private:
  void Take(char32_t character);
  void TakeMark(char32_t mark);
  void EndLine();
  void SettleEnd();
  void Fail(Problem problem, int column, char32_t character = 0);

  IdLineSet lines_{};
  int line_ = 0;            // lines ended so far
  int column_ = 0;          // characters on the current line
  char32_t lastTaken_ = 0;  // the character last taken on this line, 0 after a mark
  bool carriageReturn_ = false;
  bool changed_ = false;
  text_decoding::Decoder decoder_;
  Problem problem_ = Problem::None;
  int problemLine_ = 0;
  int problemColumn_ = 0;
  char32_t problemCharacter_ = 0;
};

// A whole text at once.
Outcome Read(const std::uint8_t* bytes, int length);

}  // namespace id_text
