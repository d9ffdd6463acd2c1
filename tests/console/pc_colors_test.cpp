#include "console/pc_colors.h"

#include <gtest/gtest.h>

namespace {

using console::PcToAnsi;
using console::PcToAnsi16;

struct Pair {
  int pc;
  int ansi;
};

// PC: 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown; ANSI: 1 red, 2 green, 3 yellow,
// 4 blue, 5 magenta, 6 cyan.
constexpr Pair Colors[] = {{0, 0}, {1, 4}, {2, 2}, {3, 6}, {4, 1}, {5, 5}, {6, 3}, {7, 7}};

TEST(PcColors, DarkColorsInAnsiOrder) {
  for (Pair pair : Colors) {
    EXPECT_EQ(PcToAnsi(pair.pc), pair.ansi) << "PC colour " << pair.pc;
  }
}

TEST(PcColors, TheSameTableTurnsAnsiBackIntoPc) {
  for (Pair pair : Colors) {
    EXPECT_EQ(PcToAnsi(pair.ansi), pair.pc) << "ANSI colour " << pair.ansi;
  }
}

TEST(PcColors, BrightColorsKeepTheirBrightness) {
  for (Pair pair : Colors) {
    EXPECT_EQ(PcToAnsi16(pair.pc), pair.ansi) << "PC colour " << pair.pc;
    EXPECT_EQ(PcToAnsi16(pair.pc + 8), pair.ansi + 8) << "PC colour " << pair.pc + 8;
  }
  EXPECT_EQ(PcToAnsi16(14), 11) << "yellow";
  EXPECT_EQ(PcToAnsi16(9), 12) << "light blue";
}

}  // namespace
