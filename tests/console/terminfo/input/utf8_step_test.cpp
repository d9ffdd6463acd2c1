#include "console/terminfo/input/utf8_step.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using console::Utf8Step;
using Result = Utf8Step::Result;

// What the decoder gets out of bytes: the characters, and how many bytes it had to drop.
struct Stepped {
  std::u32string characters;
  std::size_t dropped = 0;
};

Stepped StepAll(const std::vector<std::uint8_t>& bytes) {
  Utf8Step step;
  Stepped stepped;
  for (std::uint8_t byte : bytes) {
    for (;;) {
      Result result = step.Step(byte);
      if (result == Result::BrokenOff) {
        stepped.dropped += step.Broken().size();
        continue;
      }
      if (result == Result::Character) {
        stepped.characters += step.Character();
      } else if (result == Result::Stray) {
        ++stepped.dropped;
      }
      break;
    }
  }
  if (step.Unfinished()) {
    step.BreakOff();
    stepped.dropped += step.Broken().size();
  }
  return stepped;
}

// The bytes of value in exactly length bytes, overlong where it would fit in fewer.
std::vector<std::uint8_t> Encode(char32_t value, int length) {
  static constexpr std::uint8_t Leads[] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  for (int i = length - 1; i > 0; --i) {
    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x80 | (value & 0x3F));
    value >>= 6;
  }
  bytes[0] = static_cast<std::uint8_t>(length == 1 ? value : Leads[length] | value);
  return bytes;
}

int ShortestLength(char32_t value) {
  return value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
}

TEST(Utf8Step, EveryCharacterDecodesToItself) {
  for (char32_t value = 0; value <= 0x10FFFF; ++value) {
    if (value >= 0xD800 && value <= 0xDFFF) {
      continue;
    }
    Stepped stepped = StepAll(Encode(value, ShortestLength(value)));
    ASSERT_EQ(stepped.characters, std::u32string(1, value))
        << std::hex << static_cast<unsigned>(value);
    ASSERT_EQ(stepped.dropped, 0u) << std::hex << static_cast<unsigned>(value);
  }
}

TEST(Utf8Step, SurrogatesAreNoCharacters) {
  for (char32_t value = 0xD800; value <= 0xDFFF; ++value) {
    Stepped stepped = StepAll(Encode(value, 3));
    ASSERT_TRUE(stepped.characters.empty()) << std::hex << static_cast<unsigned>(value);
    ASSERT_EQ(stepped.dropped, 3u) << std::hex << static_cast<unsigned>(value);
  }
}

TEST(Utf8Step, OverlongFormsAreNoCharacters) {
  for (int length = 2; length <= 4; ++length) {
    for (char32_t value = 0; ShortestLength(value) < length; ++value) {
      Stepped stepped = StepAll(Encode(value, length));
      ASSERT_TRUE(stepped.characters.empty())
          << length << " bytes for " << std::hex << static_cast<unsigned>(value);
      ASSERT_EQ(stepped.dropped, static_cast<std::size_t>(length))
          << std::hex << static_cast<unsigned>(value);
    }
  }
}

TEST(Utf8Step, NothingAboveTheLastCharacter) {
  for (char32_t value : {0x110000u, 0x13FFFFu, 0x140000u, 0x1FFFFFu}) {
    Stepped stepped = StepAll(Encode(value, 4));
    EXPECT_TRUE(stepped.characters.empty()) << std::hex << static_cast<unsigned>(value);
    EXPECT_EQ(stepped.dropped, 4u) << std::hex << static_cast<unsigned>(value);
  }
}

// A bad byte drops itself and what it cut short, never the character after it.
TEST(Utf8Step, ABrokenCharacterTakesNoGoodOneWithIt) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::u32string characters;
    std::size_t dropped;
  };
  const Case cases[] = {
      {{0xC3, 'A'}, U"A", 1},
      {{0xE2, 0x82, 0xC3, 0xBC}, U"\u00FC", 2},
      {{0xF0, 0x9F, 0x98, 0x1B}, U"\x1B", 3},
      {{0x80, 0xBF, 'x'}, U"x", 2},
      {{0xC3, 0xC3, 0xA4}, U"\u00E4", 1},
      {{0xE0, 0x80, 0xE2, 0x82, 0xAC}, U"\u20AC", 2},
  };
  for (const Case& c : cases) {
    Stepped stepped = StepAll(c.bytes);
    EXPECT_EQ(stepped.characters, c.characters);
    EXPECT_EQ(stepped.dropped, c.dropped);
  }
}

TEST(Utf8Step, BreakOffHandsBackTheUnfinishedBytes) {
  Utf8Step step;
  EXPECT_EQ(step.Step(0xE2), Result::Incomplete);
  EXPECT_EQ(step.Step(0x82), Result::Incomplete);
  EXPECT_TRUE(step.Unfinished());
  step.BreakOff();
  EXPECT_FALSE(step.Unfinished());
  ASSERT_EQ(step.Broken().size(), 2u);
  EXPECT_EQ(step.Broken()[0], 0xE2);
  EXPECT_EQ(step.Broken()[1], 0x82);
  EXPECT_EQ(step.Step('a'), Result::Character);
  EXPECT_TRUE(step.Broken().empty());
}

}  // namespace
