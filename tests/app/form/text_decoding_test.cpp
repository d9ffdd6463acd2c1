// The text encodings --from takes, through the reader that checks the lines: Windows
// editors save UTF-8 with a mark and UTF-16 in both byte orders, with CR LF.
#include <gtest/gtest.h>

#include <string>

#include "app/form/id_text.h"
#include "support/utf16_text.h"

namespace {

using id_text::Problem;

std::string Le(const std::u16string& text) { return Utf16File(text, true); }
std::string Be(const std::u16string& text) { return Utf16File(text, false); }

id_text::Outcome ReadText(const std::string& text) {
  return id_text::Read(reinterpret_cast<const std::uint8_t*>(text.data()),
                       static_cast<int>(text.size()));
}

std::string Line(const id_text::Outcome& outcome, int index) {
  const IdLine& line = outcome.lines[static_cast<std::size_t>(index)];
  std::string text(reinterpret_cast<const char*>(line.Data()),
                   static_cast<std::size_t>(line.Length()));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The same four lines in every encoding and line end a Windows or Linux editor writes.
TEST(TextDecoding, EveryEncodingGivesTheSameLines) {
  const std::string cases[] = {
      "m\xC3\xBCnchen\nGmbH\n\nx\n",
      "m\xC3\xBCnchen\r\nGmbH\r\n\r\nx\r\n",
      "\xEF\xBB\xBFm\xC3\xBCnchen\r\nGmbH\r\n\r\nx",
      Le(u"m\u00FCnchen\r\nGmbH\r\n\r\nx\r\n"),
      Le(u"m\u00FCnchen\nGmbH\n\nx"),
      Be(u"m\u00FCnchen\r\nGmbH\r\n\r\nx\r\n"),
      Be(u"mu\u0308nchen\nGmbH\n\nx\n"),  // decomposed, as macOS writes it
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    const id_text::Outcome outcome = ReadText(text);
    ASSERT_EQ(outcome.problem, Problem::None);
    EXPECT_EQ(Line(outcome, 0), "M\x9ANCHEN");
    EXPECT_EQ(Line(outcome, 1), "GMBH");
    EXPECT_EQ(Line(outcome, 2), "");
    EXPECT_EQ(Line(outcome, 3), "X");
  }
}

// Where a fault is reported: line and column in characters, whatever the encoding.
TEST(TextDecoding, FaultsAreReportedAtTheirCharacter) {
  struct Case {
    std::string text;
    Problem problem;
    int line;
    int column;
    char32_t character;
  };
  const Case cases[] = {
      // A mark anywhere but first is the character U+FEFF, not allowed.
      {"A\xEF\xBB\xBF\nb\nc\nd\n", Problem::NotAllowed, 1, 2, U'\uFEFF'},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "A\nb\nc\nd\n",
       Problem::NotAllowed, 1, 1, U'\uFEFF'},
      {Le(u"\uFEFFA\nb\nc\nd\n"), Problem::NotAllowed, 1, 1, U'\uFEFF'},
      // UTF-16 without a mark is read as UTF-8: its zero bytes are NULs.
      {std::string("A\0\n\0", 4), Problem::NotAllowed, 1, 2, U'\0'},
      {Le(std::u16string(u"AB\0C\nb\nc\nd\n", 10)), Problem::NotAllowed, 1, 3, U'\0'},
      // A character beyond U+FFFF is one column, from its two surrogates.
      {Le(u"\u00E4\U0001F600\nb\nc\nd\n"), Problem::NotAllowed, 1, 2, U'\U0001F600'},
      {Be(u"\u00E4\U0001F600\nb\nc\nd\n"), Problem::NotAllowed, 1, 2, U'\U0001F600'},
      {Le(u"a\nb\u00E4") + std::string("\0", 1), Problem::HalfUnit, 2, 3, 0},
      {Be(u"a\nb\nc\nd\n") + "x", Problem::HalfUnit, 5, 1, 0},
      {Le(u"a\nb") + "\x3D\xD8" + Le(u"x").substr(2), Problem::UnpairedSurrogate, 2, 2, 0},
      {Le(u"a\nbc") + std::string("\x00\xDC", 2), Problem::UnpairedSurrogate, 2, 3, 0},
      {Be(u"a\nbc") + "\xD8\x3D", Problem::UnpairedSurrogate, 2, 3, 0},
      // 0xFF and 0xFE begin no UTF-8 and, but for a mark, no UTF-16 either.
      {"\xFF"
       "A\nb\nc\nd\n",
       Problem::InvalidUtf8, 1, 1, 0},
      {"\xFE", Problem::InvalidUtf8, 1, 1, 0},
      {"\xFE\xFE", Problem::InvalidUtf8, 1, 1, 0},
      {"A\xFF\xFE\nb\nc\nd\n", Problem::InvalidUtf8, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const id_text::Outcome outcome = ReadText(c.text);
    EXPECT_EQ(outcome.problem, c.problem);
    EXPECT_EQ(outcome.line, c.line);
    EXPECT_EQ(outcome.column, c.column);
    EXPECT_EQ(outcome.character, c.character);
  }
}

// Read in pieces of any size, UTF-16 gives what it gives read whole.
TEST(TextDecoding, Utf16FedByteByByteMatchesTheWholeText) {
  const std::string text = Le(u"\u00E4\u00F6\U0001F600\r\nb\nc\nd\n");
  id_text::Reader reader;
  for (const char byte : text) {
    reader.Feed(static_cast<std::uint8_t>(byte));
  }
  const id_text::Outcome pieces = reader.Finish();
  const id_text::Outcome whole = ReadText(text);
  EXPECT_EQ(pieces.problem, Problem::NotAllowed);
  EXPECT_EQ(pieces.column, 3);
  EXPECT_EQ(pieces.character, whole.character);
  EXPECT_EQ(pieces.column, whole.column);
}

}  // namespace
