#include "console/win32/window_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::CellIndex;
using console::win32::BufferNeedsReset;
using console::win32::ConsoleCells;
using console::win32::ConsoleGeometry;
using console::win32::ScreenFits;
using console::win32::ToNoticeCells;

// A buffer of the screen's size with a window of columns x rows at (left, top).
ConsoleGeometry Window(int columns, int rows, int left = 0, int top = 0) {
  return ConsoleGeometry{80, 25, left, top, left + columns - 1, top + rows - 1};
}

struct FitCase {
  const char* what;
  ConsoleGeometry geometry;
  bool fits;
};

// The window decides, not the buffer behind it: a console with a tall buffer and a
// small window shows scroll bars, not the screen.
const FitCase FitCases[] = {
    {"the screen's size", Window(80, 25), true},
    {"one row short: the 25th may be missing", Window(80, 24), true},
    {"two rows short", Window(80, 23), false},
    {"one column short", Window(79, 25), false},
    {"scrolled to the right, still 80 wide", Window(80, 25, 3, 0), true},
    {"a small window", Window(20, 5), false},
    {"a window wider than the screen", ConsoleGeometry{120, 30, 0, 0, 119, 29}, true},
    {"a tall buffer, a small window", ConsoleGeometry{80, 9001, 0, 100, 79, 119}, false},
};

TEST(Win32WindowFit, TheVisibleWindowMustHold80x24) {
  for (const FitCase& c : FitCases) {
    EXPECT_EQ(ScreenFits(c.geometry), c.fits) << c.what;
  }
}

TEST(Win32WindowFit, OnlyABufferOfAnotherSizeIsReset) {
  EXPECT_FALSE(BufferNeedsReset(Window(80, 25)));
  EXPECT_FALSE(BufferNeedsReset(Window(40, 10))) << "a small window on the right buffer";
  EXPECT_TRUE(BufferNeedsReset(ConsoleGeometry{80, 9001, 0, 0, 79, 24}));
  EXPECT_TRUE(BufferNeedsReset(ConsoleGeometry{120, 25, 0, 0, 79, 24}));
  EXPECT_TRUE(BufferNeedsReset(ConsoleGeometry{80, 24, 0, 0, 79, 23}));
}

std::u16string Row(const ConsoleCells& cells, int row, int from, int length) {
  std::u16string text;
  for (int x = from; x < from + length; ++x) {
    text += cells[static_cast<std::size_t>(CellIndex(x, row))].ch;
  }
  return text;
}

int NonBlanks(const ConsoleCells& cells) {
  int count = 0;
  for (const auto& cell : cells) {
    count += cell.ch != u' ' ? 1 : 0;
    EXPECT_EQ(cell.attributes, 0x07);
  }
  return count;
}

TEST(Win32WindowFit, TheNoticeStandsInTheWindowsCorner) {
  ConsoleCells cells{};
  ToNoticeCells(Window(20, 5), cells);
  EXPECT_EQ(Row(cells, 1, 1, 20), u"Bitte das Terminal  ");
  EXPECT_EQ(Row(cells, 2, 1, 20), u"auf mindestens      ");
  EXPECT_EQ(Row(cells, 3, 1, 20), u"80x24 Zeichen       ");
  EXPECT_EQ(Row(cells, 4, 1, 20), u"vergroessern.       ");
  EXPECT_EQ(NonBlanks(cells), 16 + 13 + 12 + 13);
}

TEST(Win32WindowFit, TheNoticeIsCutToASmallerWindow) {
  ConsoleCells cells{};
  ToNoticeCells(Window(10, 2), cells);
  EXPECT_EQ(Row(cells, 1, 1, 11), u"Bitte das  ");
  EXPECT_EQ(Row(cells, 2, 1, 11), u"auf mindes ");
  EXPECT_EQ(NonBlanks(cells), 8 + 9);
}

TEST(Win32WindowFit, TheNoticeFollowsAScrolledWindow) {
  ConsoleCells cells{};
  ToNoticeCells(Window(30, 6, 5, 3), cells);  // columns 6-35, rows 4-9 (1-based)
  EXPECT_EQ(Row(cells, 4, 6, 18), u"Bitte das Terminal");
  EXPECT_EQ(Row(cells, 7, 6, 13), u"vergroessern.");
  EXPECT_EQ(Row(cells, 3, 1, 80), std::u16string(80, u' '));
  EXPECT_EQ(NonBlanks(cells), 16 + 13 + 12 + 13);
}

}  // namespace
