#include "console/win32/console_cells.h"

#include <gtest/gtest.h>

namespace {

using console::Cell;
using console::CellIndex;
using console::Screen;
using console::win32::ConsoleAttributes;
using console::win32::ConsoleCell;
using console::win32::ConsoleCells;
using console::win32::ToConsoleCells;

// The console's attribute bits as Windows documents them (wincon.h).
constexpr std::uint16_t ForegroundBlue = 0x0001;
constexpr std::uint16_t ForegroundGreen = 0x0002;
constexpr std::uint16_t ForegroundRed = 0x0004;
constexpr std::uint16_t ForegroundIntensity = 0x0008;
constexpr std::uint16_t BackgroundBlue = 0x0010;
constexpr std::uint16_t BackgroundGreen = 0x0020;
constexpr std::uint16_t BackgroundRed = 0x0040;
constexpr std::uint16_t BackgroundIntensity = 0x0080;

struct Case {
  const char* what;
  Attr pc;
  bool brightBackground;
  std::uint16_t console;
};

// PC colours: 1 blue, 2 green, 4 red, 8 bright; background in the high nibble, bit 7
// blinking or, where asked, a bright background.
constexpr Case Cases[] = {
    {"light grey on black", 0x07, false, ForegroundRed | ForegroundGreen | ForegroundBlue},
    {"yellow on blue", 0x1E, false,
     ForegroundRed | ForegroundGreen | ForegroundIntensity | BackgroundBlue},
    {"red on cyan", 0x34, false, ForegroundRed | BackgroundGreen | BackgroundBlue},
    {"black on brown", 0x60, false, BackgroundRed | BackgroundGreen},
    {"blinking white on red: no blink", 0xCF, false,
     ForegroundRed | ForegroundGreen | ForegroundBlue | ForegroundIntensity | BackgroundRed},
    {"bright white on bright red", 0xCF, true,
     ForegroundRed | ForegroundGreen | ForegroundBlue | ForegroundIntensity | BackgroundRed |
         BackgroundIntensity},
    {"black on bright black", 0x80, true, BackgroundIntensity},
};

TEST(Win32ConsoleCells, PcAttributesAreConsoleAttributes) {
  for (const Case& c : Cases) {
    EXPECT_EQ(ConsoleAttributes(c.pc, c.brightBackground), c.console) << c.what;
  }
}

TEST(Win32ConsoleCells, EveryAttributeKeepsItsColorsAndOnlyBlinkIsDropped) {
  for (int attr = 0; attr < 256; ++attr) {
    const auto pc = static_cast<Attr>(attr);
    EXPECT_EQ(ConsoleAttributes(pc, true), attr);
    EXPECT_EQ(ConsoleAttributes(pc, false), attr & 0x7F);
  }
}

TEST(Win32ConsoleCells, TheScreenBecomesGlyphsAndAttributesInPlace) {
  Screen screen{};
  screen.fill(Cell{' ', 0x07});
  screen[CellIndex(1, 1)] = Cell{0xC9, 0x1F};    // double top left corner
  screen[CellIndex(80, 1)] = Cell{0xBB, 0x1F};   // double top right corner
  screen[CellIndex(40, 12)] = Cell{0x84, 0x70};  // a with diaeresis
  screen[CellIndex(1, 25)] = Cell{0x01, 0xF0};   // the smiley of byte 1
  screen[CellIndex(80, 25)] = Cell{0x00, 0x07};  // byte 0 shows as a blank
  screen[CellIndex(2, 2)] = Cell{0xDB, 0x8E};    // full block, blinking
  ConsoleCells cells{};
  ToConsoleCells(screen, false, cells);
  EXPECT_EQ(cells[CellIndex(1, 1)], (ConsoleCell{u'\u2554', 0x1F}));
  EXPECT_EQ(cells[CellIndex(80, 1)], (ConsoleCell{u'\u2557', 0x1F}));
  EXPECT_EQ(cells[CellIndex(40, 12)], (ConsoleCell{u'\u00E4', 0x70}));
  EXPECT_EQ(cells[CellIndex(1, 25)], (ConsoleCell{u'\u263A', 0x70}));
  EXPECT_EQ(cells[CellIndex(80, 25)], (ConsoleCell{u' ', 0x07}));
  EXPECT_EQ(cells[CellIndex(2, 2)], (ConsoleCell{u'\u2588', 0x0E}));
  EXPECT_EQ(cells[CellIndex(41, 12)], (ConsoleCell{u' ', 0x07}));
  ToConsoleCells(screen, true, cells);
  EXPECT_EQ(cells[CellIndex(1, 25)], (ConsoleCell{u'\u263A', 0xF0}));
  EXPECT_EQ(cells[CellIndex(2, 2)], (ConsoleCell{u'\u2588', 0x8E}));
}

}  // namespace
