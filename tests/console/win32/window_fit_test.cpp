#include "console/win32/window_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::CellIndex;
using console::win32::BufferPlan;
using console::win32::ConsoleCells;
using console::win32::ConsoleGeometry;
using console::win32::PlanBuffer;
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

struct PlanCase {
  const char* what;
  ConsoleGeometry geometry;
  BufferPlan plan;
};

// The buffer follows the window, so that Windows Terminal's size is never fought, and is
// never smaller than the screen drawn into it.
const PlanCase PlanCases[] = {
    {"the screen's size", Window(80, 25), {80, 25, false, false}},
    {"a small window keeps the screen's buffer", Window(40, 10), {80, 25, false, false}},
    {"Windows Terminal, larger", ConsoleGeometry{120, 30, 0, 0, 119, 29}, {120, 30, false, false}},
    {"a window grown", Window(132, 43), {132, 43, false, true}},
    {"conhost's tall buffer, scrolled down",
     ConsoleGeometry{80, 9001, 0, 100, 79, 124},
     {80, 25, true, true}},
    {"wide but low: never below 25 rows",
     ConsoleGeometry{100, 20, 0, 0, 99, 19},
     {100, 25, false, true}},
    {"scrolled to the right", ConsoleGeometry{120, 25, 40, 0, 119, 24}, {80, 25, true, true}},
};

TEST(Win32WindowFit, TheBufferFollowsTheWindowButNotBelowTheScreen) {
  for (const PlanCase& c : PlanCases) {
    const BufferPlan plan = PlanBuffer(c.geometry);
    EXPECT_EQ(plan.columns, c.plan.columns) << c.what;
    EXPECT_EQ(plan.rows, c.plan.rows) << c.what;
    EXPECT_EQ(plan.moveWindow, c.plan.moveWindow) << c.what;
    EXPECT_EQ(plan.resize, c.plan.resize) << c.what;
  }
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
