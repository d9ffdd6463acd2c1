#include "bench/frame_cost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using bench::Snapshot;
using e2e::CellView;
using e2e::DefaultColor;

constexpr CellView Blank{U' ', DefaultColor, DefaultColor, false, false};

Snapshot BlankScreen() {
  Snapshot screen;
  screen.rows = 25;
  screen.columns = 80;
  screen.cells.assign(static_cast<std::size_t>(screen.rows * screen.columns), Blank);
  return screen;
}

// Writes ASCII text at the 1-based (column, row) in the given colours and leaves the
// cursor behind it, as a terminal would (in the last column, on it).
void Put(Snapshot& screen, int column, int row, const std::string& text, int fg = DefaultColor,
         int bg = DefaultColor) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen.cells[(row - 1) * screen.columns + column - 1 + static_cast<int>(i)] =
        CellView{static_cast<char32_t>(text[i]), fg, bg, false, false};
  }
  screen.cursorColumn = std::min(column + static_cast<int>(text.size()), screen.columns);
  screen.cursorRow = row;
}

void Fill(Snapshot& screen, int bg) {
  for (CellView& cell : screen.cells) {
    cell.bg = bg;
  }
}

struct FrameCase {
  const char* name;
  void (*draw)(Snapshot&);
  std::size_t limit;
};

TEST(FrameLimit, FullFramesCostTheirShortestPainting) {
  const std::vector<FrameCase> cases = {
      {"a blank screen", [](Snapshot&) {}, 0},
      {"text at the top left", [](Snapshot& s) { Put(s, 1, 1, "AB"); }, 2},
      {"text elsewhere: CUP first", [](Snapshot& s) { Put(s, 10, 5, "A"); }, 8},  // ESC[5;10H
      {"the cursor hidden", [](Snapshot& s) { s.cursorVisible = false; }, 6},
      {"a run sent once and repeated", [](Snapshot& s) { Put(s, 1, 1, std::string(30, 'x')); },
       6},                                                                    // x ESC[29b
      {"a foreground colour", [](Snapshot& s) { Put(s, 1, 1, "A", 1); }, 6},  // ESC[31m A
      {"a bright background", [](Snapshot& s) { Put(s, 1, 1, "A", DefaultColor, 9); },
       7},  // ESC[101m A
      {"a coloured screen: erased in its colour", [](Snapshot& s) { Fill(s, 4); },
       9},  // ESC[44m ESC[2J
      {"next row start: CR LF", [](Snapshot& s) { Put(s, 1, 1, "A"), Put(s, 1, 2, "B"); }, 4},
      {"the last column wraps on for free",
       [](Snapshot& s) { Put(s, 80, 1, "A"), Put(s, 1, 2, "B"); }, 7},  // ESC[80G A B
      {"a short gap written through", [](Snapshot& s) { Put(s, 1, 1, "A B"); }, 3},
      {"the cursor sent back home",
       [](Snapshot& s) {
         Put(s, 1, 1, "A");
         s.cursorColumn = 1;
       },
       2},  // A CR
  };
  for (const FrameCase& frame : cases) {
    Snapshot screen = BlankScreen();
    frame.draw(screen);
    EXPECT_EQ(bench::FullFrameLimit(screen), frame.limit) << frame.name;
  }
}

struct ChangeCase {
  const char* name;
  void (*change)(Snapshot&);
  std::size_t limit;
};

TEST(FrameLimit, ChangesCostTheirCellsAndOneMove) {
  // A field of black on grey, the cursor on its third cell.
  Snapshot before = BlankScreen();
  Put(before, 30, 18, "AB" + std::string(30, ' '), 0, 7);
  before.cursorColumn = 32;
  before.cursorRow = 18;
  const std::vector<ChangeCase> cases = {
      {"nothing", [](Snapshot&) {}, 0},
      {"a character typed in place",
       [](Snapshot& s) {
         Put(s, 32, 18, "C", 0, 7);
         s.cursorColumn = 33;
       },
       1},
      {"Left: one backspace", [](Snapshot& s) { s.cursorColumn = 31; }, 1},
      {"Home nearby: two backspaces", [](Snapshot& s) { s.cursorColumn = 30; }, 2},
      {"further left: CHA", [](Snapshot& s) { s.cursorColumn = 20; }, 5},  // ESC[20G
      {"Backspace: back, a blank, back",
       [](Snapshot& s) {
         Put(s, 31, 18, " ", 0, 7);
         s.cursorColumn = 31;
       },
       3},
      {"new colours need their SGR",
       [](Snapshot& s) {
         Put(s, 30, 18, "AB", 0, 6);
         s.cursorVisible = false;
       },
       15},  // BS BS ESC[46m AB ESC[?25l
  };
  for (const ChangeCase& item : cases) {
    Snapshot after = before;
    item.change(after);
    EXPECT_EQ(bench::ChangeLimit(before, after), item.limit) << item.name;
  }
}

}  // namespace
