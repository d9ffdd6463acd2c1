#include "app/form/id_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using id_text::Problem;

id_text::Outcome ReadText(const std::string& text) {
  return id_text::Read(reinterpret_cast<const std::uint8_t*>(text.data()),
                       static_cast<int>(text.size()));
}

std::string Bytes(const IdLine& line) {
  return {reinterpret_cast<const char*>(line.Data()), static_cast<std::size_t>(line.Length())};
}

// Two- and three-byte characters count as one column each: 32 of them fill a line.
TEST(IdText, MultiByteCharactersCountAsOneColumn) {
  std::string umlauts;
  for (int i = 0; i < IdLineWidth; ++i) {
    umlauts += "\xC3\xA4";  // ä, raised to Ä
  }
  id_text::Outcome outcome = ReadText(umlauts + "\n\xE2\x96\x88\n\n\n");
  ASSERT_EQ(outcome.problem, Problem::NotAllowed);  // █ is code page 437, but not allowed
  EXPECT_EQ(outcome.line, 2);
  EXPECT_EQ(outcome.column, 1);
  EXPECT_EQ(outcome.character, U'\u2588');

  outcome = ReadText(umlauts + "\n\n\n");
  ASSERT_EQ(outcome.problem, Problem::TooFewLines);
  outcome = ReadText(umlauts + "\n\n\n\n");
  ASSERT_EQ(outcome.problem, Problem::None);
  EXPECT_EQ(Bytes(outcome.lines[0]), std::string(IdLineWidth, '\x8E'));
  EXPECT_EQ(Bytes(outcome.lines[1]), std::string(IdLineWidth, ' '));
}

// The bounds of UTF-8 itself, where a decoder goes wrong first.
TEST(IdText, DecodesExactlyTheWellFormedSequences) {
  struct Case {
    std::string bytes;  // on line 1, after one good character
    Problem problem;
    char32_t character;
  };
  const Case cases[] = {
      {"\xC2\xA0", Problem::NotAllowed, U'\u00A0'},  // smallest two-byte character
      {"\xC1\xBF", Problem::InvalidUtf8, 0},         // overlong
      {"\xE0\x9F\xBF", Problem::InvalidUtf8, 0},     // overlong three bytes
      {"\xE0\xA0\x80", Problem::NotAllowed, U'\u0800'},
      {"\xED\x9F\xBF", Problem::NotAllowed, U'\uD7FF'},  // just below the surrogates
      {"\xED\xA0\x80", Problem::InvalidUtf8, 0},
      {"\xEF\xBF\xBF", Problem::NotAllowed, U'\uFFFF'},
      {"\xF0\x8F\xBF\xBF", Problem::InvalidUtf8, 0},  // overlong four bytes
      {"\xF0\x90\x80\x80", Problem::NotAllowed, U'\U00010000'},
      {"\xF4\x8F\xBF\xBF", Problem::NotAllowed, U'\U0010FFFF'},
      {"\xF4\x90\x80\x80", Problem::InvalidUtf8, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", Problem::InvalidUtf8, 0},
      {"\xC3\x41", Problem::InvalidUtf8, 0},  // a continuation missing in the middle
      {"\xC3\xA4\xE1", Problem::InvalidUtf8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    id_text::Outcome outcome = ReadText("A" + c.bytes + "\nb\nc\nd\n");
    EXPECT_EQ(outcome.problem, c.problem);
    EXPECT_EQ(outcome.line, 1);
    EXPECT_EQ(outcome.column, c.bytes.rfind("\xC3\xA4", 0) == 0 ? 3 : 2);
    EXPECT_EQ(outcome.character, c.character);
  }
}

// Fed in pieces, as the file is read, the result is the same as at once.
TEST(IdText, ReaderFedByteByByteMatchesTheWholeText) {
  const std::string text = "m\xC3\xBC\r\nx\n\n\xC3\x9F";
  id_text::Reader reader;
  for (char byte : text) {
    reader.Feed(static_cast<std::uint8_t>(byte));
  }
  EXPECT_EQ(reader.Line(), 4);
  EXPECT_EQ(reader.Column(), 2);
  id_text::Outcome pieces = reader.Finish();
  id_text::Outcome whole = ReadText(text);
  ASSERT_EQ(pieces.problem, Problem::None);
  ASSERT_EQ(whole.problem, Problem::None);
  for (int i = 0; i < IdLineCount; ++i) {
    EXPECT_EQ(pieces.lines[i], whole.lines[i]);
  }
  EXPECT_EQ(Bytes(pieces.lines[0]), "M\x9A" + std::string(30, ' '));
  EXPECT_EQ(Bytes(pieces.lines[3]), "\xE1" + std::string(31, ' '));
}

// One line at a time, as the line mode reads them: the line as the rule makes it, whether
// the rule changed what was typed, or the problem its end shows.
TEST(IdText, FirstLineAloneWithWhatTheRuleChanged) {
  struct Case {
    std::string typed;
    Problem problem;
    char32_t character;
    std::string stored;
    bool changed;
  };
  const Case cases[] = {
      {"", Problem::None, 0, "", false},
      {"ABC 1", Problem::None, 0, "ABC 1", false},
      {"abc", Problem::None, 0, "ABC", true},
      {"\xC3\x84", Problem::None, 0, "\x8E", false},  // Ä as typed
      {"\xC3\xA4", Problem::None, 0, "\x8E", true},   // ä raised
      {"A\xCC\x88", Problem::None, 0, "\x8E", true},  // A and a combining diaeresis
      {"caf\xC3\xA9", Problem::NotAllowed, U'\u00E9', "", false},
      {"ab\r", Problem::NotAllowed, U'\r', "", false},  // a carriage return of its own
      {"ab\xC3", Problem::InvalidUtf8, 0, "", false},   // a character cut off
      {std::string(IdLineWidth, 'A'), Problem::None, 0, std::string(IdLineWidth, 'A'), false},
      {std::string(IdLineWidth + 1, 'A'), Problem::TooLong, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    id_text::Reader reader;
    for (char byte : c.typed) {
      reader.Feed(static_cast<std::uint8_t>(byte));
    }
    const id_text::Outcome outcome = reader.FirstLine();
    EXPECT_EQ(outcome.problem, c.problem);
    if (c.problem == Problem::NotAllowed) {
      EXPECT_EQ(outcome.character, c.character);
    }
    if (c.problem == Problem::None) {
      EXPECT_EQ(Bytes(outcome.lines[0]), c.stored);
      EXPECT_EQ(reader.Changed(), c.changed);
    }
  }
}

}  // namespace

// Decomposed text: U+0308 after A, O or U is the umlaut, in the letter's column; any
// other mark, or one without such a letter, stops the text at the letter's column.
TEST(IdText, DecomposedUmlauts) {
  struct Case {
    std::string line1;
    Problem problem;
    int column;
    std::string stored;  // line 1 without its trailing blanks
  };
  const std::string u = "u\xCC\x88";
  const Case cases[] = {
      {"M" + u + "ller", Problem::None, 0, "M\x9ALLER"},
      {"A\xCC\x88O\xCC\x88U\xCC\x88"
       "a\xCC\x88o\xCC\x88" +
           u,
       Problem::None, 0, "\x8E\x99\x9A\x8E\x99\x9A"},
      {std::string(IdLineWidth - 1, 'U') + u, Problem::None, 0,
       std::string(IdLineWidth - 1, 'U') + "\x9A"},
      {"xe\xCC\x88", Problem::NotAllowed, 2, ""},
      {"abu\xCC\x81", Problem::NotAllowed, 3, ""},
      {"\xCC\x88x", Problem::NotAllowed, 1, ""},
      {u + "\xCC\x88", Problem::NotAllowed, 1, ""},
      {"1\xCC\x88", Problem::NotAllowed, 1, ""},
      {"O\xE2\x83\x9D", Problem::NotAllowed, 1, ""},  // an enclosing circle
  };
  for (const Case& c : cases) {
    id_text::Outcome outcome = ReadText(c.line1 + "\nb\n\nd\n");
    ASSERT_EQ(outcome.problem, c.problem) << c.line1;
    if (c.problem != Problem::None) {
      EXPECT_EQ(outcome.line, 1) << c.line1;
      EXPECT_EQ(outcome.column, c.column) << c.line1;
      continue;
    }
    std::string stored = Bytes(outcome.lines[0]);
    EXPECT_EQ(stored.substr(0, stored.find_last_not_of(' ') + 1), c.stored) << c.line1;
  }
  id_text::Outcome outcome = ReadText("ab\n\xCC\x88\n\n\n");
  ASSERT_EQ(outcome.problem, Problem::NotAllowed);
  EXPECT_EQ(outcome.line, 2);
  EXPECT_EQ(outcome.column, 1);
  EXPECT_EQ(outcome.character, U'\u0308');
}
