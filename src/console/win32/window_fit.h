#pragma once

#include "console/win32/console_cells.h"

// Whether the screen fits the console's visible window, and what is shown where it does
// not. The window is what the user sees (srWindow), not the buffer behind it.
namespace console::win32 {

// srWindow and dwSize of a CONSOLE_SCREEN_BUFFER_INFO; the window's corners inclusive.
struct ConsoleGeometry {
  int bufferColumns;
  int bufferRows;
  int windowLeft;
  int windowTop;
  int windowRight;
  int windowBottom;
};

// The visible window is at least 80 columns by 24 rows.
bool ScreenFits(const ConsoleGeometry& geometry);

// The program's own buffer for a window: the window's size, but never below the
// screen's 80x25, and the window at its origin, so that the screen drawn at the top left
// is what shows. The window keeps its size: the user's to choose, and under ConPTY
// (Windows Terminal) the terminal's.
struct BufferPlan {
  int columns;
  int rows;
  bool moveWindow;  // the window is scrolled away from the origin
  bool resize;      // the buffer is not of that size
};
BufferPlan PlanBuffer(const ConsoleGeometry& geometry);

// The notice to enlarge the window, in white on black, in the window's top left corner
// and cut to what the window shows of the buffer.
void ToNoticeCells(const ConsoleGeometry& geometry, ConsoleCells& cells);

}  // namespace console::win32
