#include "toolkit/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Bytes(const ByteString& s) {
  return {reinterpret_cast<const char*>(s.Data()), static_cast<std::size_t>(s.Length())};
}

TEST(MinInt, ComparesSigned) {
  EXPECT_EQ(MinInt(5, 5), 5);
  EXPECT_EQ(MinInt(-1, 3), -1);
  EXPECT_EQ(MinInt(33, 32), 32);
}

TEST(RepeatChar, TakesTheCountModulo256) {
  EXPECT_EQ(RepeatChar(0, 'x').Length(), 0);
  EXPECT_EQ(Bytes(RepeatChar(42, 0xCD)), std::string(42, '\xCD'));
  EXPECT_EQ(RepeatChar(static_cast<std::uint8_t>(256), 'x').Length(), 0);
  EXPECT_EQ(RepeatChar(static_cast<std::uint8_t>(300), 'x').Length(), 44);
  EXPECT_EQ(RepeatChar(255, 'x').Length(), 255);
}

TEST(UpCaseGerman, RaisesAsciiLettersAndTheThreeUmlautsOnly) {
  struct Case {
    std::uint8_t in;
    std::uint8_t out;
  };
  for (Case c :
       {Case{0x61, 0x41}, Case{0x7A, 0x5A}, Case{0x41, 0x41}, Case{0x7B, 0x7B}, Case{0x60, 0x60},
        Case{0x84, 0x8E}, Case{0x94, 0x99}, Case{0x81, 0x9A}, Case{0xE1, 0xE1}, Case{0x82, 0x82},
        Case{0x86, 0x86}, Case{0x8E, 0x8E}, Case{0x00, 0x00}, Case{0xFF, 0xFF}}) {
    EXPECT_EQ(UpCaseGerman(c.in), c.out) << std::hex << int{c.in};
  }
}

TEST(UpperString, UpCasesEveryCharacterAndKeepsTheLength) {
  EXPECT_EQ(Bytes(UpperString("/mono")), "/MONO");
  EXPECT_EQ(UpperString("").Length(), 0);
  EXPECT_EQ(Bytes(UpperString("\x84x\x94y\x81z\xE1")), "\x8EX\x99Y\x9AZ\xE1");
}

TEST(NextToken, SplitsAtDelimitersAndStopsPastTheEnd) {
  const CharSet bar{'|'};
  struct Step {
    const char* token;
    int position;
  };
  struct Case {
    const char* text;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"ab|cd", {{"ab", 4}, {"cd", 7}, {"", 7}}},
      {"|x", {{"", 2}, {"x", 4}, {"", 4}}},
      {"ab|", {{"ab", 4}, {"", 4}}},
      {"a||b", {{"a", 3}, {"", 4}, {"b", 6}}},
      {"", {{"", 1}}},
  };
  for (const Case& c : cases) {
    int position = 1;
    for (const Step& step : c.steps) {
      EXPECT_EQ(Bytes(NextToken(c.text, position, bar)), step.token) << c.text;
      EXPECT_EQ(position, step.position) << c.text;
    }
  }
}

TEST(ByteString, KeepsOnlyWhatFitsItsCapacity) {
  BasicByteString<4> shortText = ByteString("abcdef");
  EXPECT_EQ(shortText.Length(), 4);
  EXPECT_EQ(Bytes(ByteString(shortText)), "abcd");
  ByteString full = RepeatChar(255, 'x');
  full.Append('y');
  EXPECT_EQ(full.Length(), 255);
  EXPECT_EQ(Bytes(full + ByteString("z")), std::string(255, 'x'));
}

TEST(ByteString, InsertsAndErasesInPlace) {
  ByteString s("ace");
  s.Insert(2, 'b');
  s.Insert(4, 'd');
  s.Insert(6, 'f');
  EXPECT_EQ(Bytes(s), "abcdef");
  s.Erase(1);
  s.Erase(5);
  EXPECT_EQ(Bytes(s), "bcde");
}

TEST(CharSet, HoldsExactlyItsMembers) {
  CharSet set;
  set.AddRange(0x20, 0x60).Add(0xE1).Add(0xFF).Add(0);
  EXPECT_EQ(set.Count(), 65 + 3);
  for (int ch : {0x00, 0x20, 0x60, 0xE1, 0xFF}) {
    EXPECT_TRUE(set.Contains(static_cast<std::uint8_t>(ch))) << ch;
  }
  for (int ch : {0x1F, 0x61, 0x7F, 0xE0, 0xFE}) {
    EXPECT_FALSE(set.Contains(static_cast<std::uint8_t>(ch))) << ch;
  }
}

}  // namespace
