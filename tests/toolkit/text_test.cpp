/*
 * Pins down the toolkit's byte string helpers: repeating and upper-casing characters, splitting
 * text into tokens, editing strings of fixed capacity, and sets of byte values. Positions in these
 * strings count from 1. Text that exceeds a capacity is dropped silently, and the tests compare
 * against std::string through AsString.
 */
#include "toolkit/text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/byte_text.h"

namespace {

TEST(MinInt, ComparesSigned) {
  EXPECT_EQ(MinInt(5, 5), 5);
  EXPECT_EQ(MinInt(-1, 3), -1);
  EXPECT_EQ(MinInt(33, 32), 32);
}

// The count is a std::uint8_t, so the wrap happens in the cast before the call: 300 becomes 300 -
// 256 = 44.
TEST(RepeatChar, TakesTheCountModulo256) {
  EXPECT_EQ(RepeatChar(0, 'x').Length(), 0);
  EXPECT_EQ(AsString(RepeatChar(42, 0xCD)), std::string(42, '\xCD'));
  EXPECT_EQ(RepeatChar(static_cast<std::uint8_t>(256), 'x').Length(), 0);
  EXPECT_EQ(RepeatChar(static_cast<std::uint8_t>(300), 'x').Length(), 44);
  EXPECT_EQ(RepeatChar(255, 'x').Length(), 255);
}

struct CaseChange {
  std::uint8_t in;
  std::uint8_t out;
};

std::ostream& operator<<(std::ostream& out, const CaseChange& c) { return out << int{c.in}; }

class UpCaseGermanTest : public ::testing::TestWithParam<CaseChange> {};

TEST_P(UpCaseGermanTest, RaisesAsciiLettersAndTheThreeUmlautsOnly) {
  EXPECT_EQ(UpCaseGerman(GetParam().in), GetParam().out);
}

// 0x60 and 0x7B lie just outside a to z and must stay as they are, as must 0x8E, which is already
// a capital. The input bytes must differ from each other, because each one gives its test its
// name.
INSTANTIATE_TEST_SUITE_P(Bytes, UpCaseGermanTest,
                         ::testing::Values(CaseChange{0x61, 0x41}, CaseChange{0x7A, 0x5A},
                                           CaseChange{0x41, 0x41}, CaseChange{0x7B, 0x7B},
                                           CaseChange{0x60, 0x60}, CaseChange{0x84, 0x8E},
                                           CaseChange{0x94, 0x99}, CaseChange{0x81, 0x9A},
                                           CaseChange{0xE1, 0xE1}, CaseChange{0x82, 0x82},
                                           CaseChange{0x86, 0x86}, CaseChange{0x8E, 0x8E},
                                           CaseChange{0x00, 0x00}, CaseChange{0xFF, 0xFF}),
                         [](const ::testing::TestParamInfo<CaseChange>& info) {
                           return "Byte" + std::to_string(int{info.param.in});
                         });

TEST(UpperString, UpCasesEveryCharacterAndKeepsTheLength) {
  EXPECT_EQ(AsString(UpperString("/mono")), "/MONO");
  EXPECT_EQ(UpperString("").Length(), 0);
  EXPECT_EQ(AsString(UpperString("\x84x\x94y\x81z\xE1")), "\x8EX\x99Y\x9AZ\xE1");
}

struct TokenStep {
  const char* token;
  int position;
};
struct TokenCase {
  const char* name;
  const char* text;
  std::vector<TokenStep> steps;
};

std::ostream& operator<<(std::ostream& out, const TokenCase& c) { return out << c.name; }

class NextTokenTest : public ::testing::TestWithParam<TokenCase> {};

// NextToken moves position past the delimiter it stopped at, and each step starts where the one
// before ended. In "ab|cd" the bar at 3 gives 4; the last token has no bar, yet position still
// moves one further, to 5 + 2 = 7. From there on it stays put and the tokens are empty.
TEST_P(NextTokenTest, SplitsAtDelimitersAndStopsPastTheEnd) {
  const CharSet bar{'|'};
  int position = 1;
  for (const TokenStep& step : GetParam().steps) {
    EXPECT_EQ(AsString(NextToken(GetParam().text, position, bar)), step.token);
    EXPECT_EQ(position, step.position);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NextTokenTest,
    ::testing::Values(TokenCase{"TwoTokens", "ab|cd", {{"ab", 4}, {"cd", 7}, {"", 7}}},
                      TokenCase{"LeadingBar", "|x", {{"", 2}, {"x", 4}, {"", 4}}},
                      TokenCase{"TrailingBar", "ab|", {{"ab", 4}, {"", 4}}},
                      TokenCase{"TwoBarsInARow", "a||b", {{"a", 3}, {"", 4}, {"b", 6}}},
                      TokenCase{"Empty", "", {{"", 1}}}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST(ByteString, KeepsOnlyWhatFitsItsCapacity) {
  BasicByteString<4> shortText = ByteString("abcdef");
  EXPECT_EQ(shortText.Length(), 4);
  EXPECT_EQ(AsString(ByteString(shortText)), "abcd");
  ByteString full = RepeatChar(255, 'x');
  full.Append('y');
  EXPECT_EQ(full.Length(), 255);
  EXPECT_EQ(AsString(full + ByteString("z")), std::string(255, 'x'));
}

TEST(ByteString, InsertsAndErasesInPlace) {
  ByteString s("ace");
  s.Insert(2, 'b');
  s.Insert(4, 'd');
  // Position 6 is one past the five characters of "abcde", so this insert appends.
  s.Insert(6, 'f');
  EXPECT_EQ(AsString(s), "abcdef");
  s.Erase(1);
  // After the first erase the string is "bcdef", so 5 now means the f.
  s.Erase(5);
  EXPECT_EQ(AsString(s), "bcde");
}

TEST(CharSet, HoldsExactlyItsMembers) {
  CharSet set;
  set.AddRange(0x20, 0x60).Add(0xE1).Add(0xFF).Add(0);
  // The range includes both ends, 0x60 - 0x20 + 1 = 65 values, and three single members are added.
  EXPECT_EQ(set.Count(), 65 + 3);
  for (int ch : {0x00, 0x20, 0x60, 0xE1, 0xFF}) {
    EXPECT_TRUE(set.Contains(static_cast<std::uint8_t>(ch))) << ch;
  }
  for (int ch : {0x1F, 0x61, 0x7F, 0xE0, 0xFE}) {
    EXPECT_FALSE(set.Contains(static_cast<std::uint8_t>(ch))) << ch;
  }
}

}  // namespace
