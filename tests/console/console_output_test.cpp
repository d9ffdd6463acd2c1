#include <gtest/gtest.h>

#include "console/console.h"
#include "support/console_fixture.h"

namespace {

using ConsoleOutput = ConsoleTest;

TEST_F(ConsoleOutput, StartsWithTheWholeScreenBlankInTheStartupAttribute) {
  EXPECT_EQ(console::StartupAttr(), 0x07);
  EXPECT_EQ(console::CurrentAttr, 0x07);
  EXPECT_EQ(console::CurrentWindow(), (console::Window{0, 0, 79, 24}));
  EXPECT_EQ(CellAt(80, 25), (console::Cell{' ', 0x07}));
  EXPECT_EQ(console::StartupVideoMode(), console::ColorTextMode);
}

TEST_F(ConsoleOutput, WritesInCurrentAttrAndWrapsAtTheWindowsLastColumn) {
  console::SetWindow(10, 5, 14, 7);
  console::CurrentAttr = 0x1E;
  console::WriteText("ABCDEFG");
  EXPECT_EQ(Chars(10, 5, 5), "ABCDE");
  EXPECT_EQ(Chars(10, 6, 2), "FG");
  EXPECT_EQ(Attrs(10, 6, 2), "\x1E\x1E");
  EXPECT_EQ(CellAt(15, 5).ch, ' ') << "the column right of the window stays";
  EXPECT_EQ(console::CursorColumn(), 3);
  EXPECT_EQ(console::CursorRow(), 2);
}

TEST_F(ConsoleOutput, ScrollsOnlyTheWindowAndBlanksItsLastRowInCurrentAttr) {
  ScreenBuffer[console::CellIndex(9, 6)] = console::Cell{'L', 0x07};
  ScreenBuffer[console::CellIndex(14, 6)] = console::Cell{'R', 0x07};
  console::MarkChanged(console::RowsOfRun(console::CellIndex(1, 6), 1));
  console::SetWindow(10, 5, 13, 6);
  console::CurrentAttr = 0x70;
  console::WriteLine("abc");  // fills row 5, the line end takes the cursor to row 6
  console::WriteLine("def");  // fills row 6; the line feed scrolls
  EXPECT_EQ(Chars(10, 5, 3), "def");
  EXPECT_EQ(Chars(10, 6, 3), "   ");
  EXPECT_EQ(Attrs(10, 6, 3), "\x70\x70\x70");
  EXPECT_EQ(CellAt(9, 6).ch, 'L');
  EXPECT_EQ(CellAt(14, 6).ch, 'R');
  EXPECT_EQ(console::CursorColumn(), 1);
  EXPECT_EQ(console::CursorRow(), 2);
}

TEST_F(ConsoleOutput, AFullWidthLineWrapsBeforeItsLineEndAndScrollsItAway) {
  console::SetWindow(10, 5, 12, 5);
  console::WriteLine("abc");
  EXPECT_EQ(Chars(10, 5, 3), "   ");
}

TEST_F(ConsoleOutput, ControlCharactersMoveTheCursorAndBeep) {
  console::MoveCursor(5, 3);
  console::WriteText("ab\x08X\x07");
  EXPECT_EQ(Chars(5, 3, 3), "aX ");
  EXPECT_EQ(terminal().beeps, 1);
  console::WriteText("\x0Dq\x0Az");
  EXPECT_EQ(Chars(1, 3, 1), "q");
  EXPECT_EQ(Chars(2, 4, 1), "z") << "a line feed keeps the column";
  console::MoveCursor(1, 10);
  console::WriteText("\x08\x08");
  EXPECT_EQ(console::CursorColumn(), 1) << "no move left of the first column";
}

TEST_F(ConsoleOutput, MoveCursorIsWindowRelativeAndIgnoredOutsideTheWindow) {
  console::SetWindow(20, 18, 62, 18);
  EXPECT_EQ(console::CursorColumn(), 1);
  EXPECT_EQ(console::CursorRow(), 1);
  struct Move {
    int x;
    int y;
    int column;
    int row;
  };
  for (Move move : {Move{5, 1, 5, 1}, Move{43, 1, 43, 1}, Move{44, 1, 43, 1}, Move{1, 2, 43, 1},
                    Move{0, 1, 43, 1}, Move{1, 1, 1, 1}}) {
    console::MoveCursor(move.x, move.y);
    EXPECT_EQ(console::CursorColumn(), move.column) << move.x << "," << move.y;
    EXPECT_EQ(console::CursorRow(), move.row) << move.x << "," << move.y;
  }
}

TEST_F(ConsoleOutput, CursorReportsAPlaceOffTheWindowRelativeToIt) {
  console::SetWindow(20, 18, 62, 18);
  console::PlaceCursor(2, 27);
  EXPECT_EQ(console::CursorColumn(), -17);
  EXPECT_EQ(console::CursorRow(), 10);
}

TEST_F(ConsoleOutput, SetWindowIgnoresCornersOffTheScreenOrCrossed) {
  for (auto [left, top, right, bottom] :
       {std::array{0, 1, 80, 25}, std::array{1, 1, 81, 25}, std::array{5, 1, 4, 25},
        std::array{1, 7, 80, 6}, std::array{1, 1, 80, 26}}) {
    console::SetWindow(left, top, right, bottom);
    EXPECT_EQ(console::CurrentWindow(), (console::Window{0, 0, 79, 24}));
  }
}

TEST_F(ConsoleOutput, ClearWindowBlanksTheWindowOnly) {
  console::WriteText("X");
  console::SetWindow(3, 3, 4, 4);
  console::CurrentAttr = 0x4E;
  console::ClearWindow();
  EXPECT_EQ(Attrs(3, 3, 2), "\x4E\x4E");
  EXPECT_EQ(Attrs(3, 4, 2), "\x4E\x4E");
  EXPECT_EQ(CellAt(5, 3).attr, 0x07);
  EXPECT_EQ(CellAt(1, 1).ch, 'X');
}

TEST_F(ConsoleOutput, SetVideoModeClearsAndResetsEverything) {
  console::SetWindow(3, 3, 10, 10);
  console::CurrentAttr = 0x4E;
  console::WriteText("hello");
  console::SetVideoMode(console::BlackAndWhiteTextMode);
  EXPECT_EQ(console::CurrentAttr, 0x07);
  EXPECT_EQ(console::CurrentWindow().right, 79);
  EXPECT_EQ(console::CursorColumn(), 1);
  EXPECT_EQ(console::CursorRow(), 1);
  EXPECT_EQ(Chars(3, 3, 5), "     ");
  EXPECT_EQ(terminal().releases, 0) << "the screen was never shown";
}

TEST_F(ConsoleOutput, TheStartupModeAfterTheScreenWasShownGivesTheTerminalBack) {
  terminal().Type("x");
  console::ReadKeyChar();
  console::SetVideoMode(console::StartupVideoMode());
  EXPECT_EQ(terminal().releases, 1);
  console::WriteLine("DOS");
  EXPECT_EQ(terminal().releasedOutput, "DOS\r\n");
  EXPECT_EQ(CellAt(1, 1).ch, ' ') << "nothing of it lands in the screen";
}

}  // namespace
