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

// The buffer is no longer the screen's 80x25 (a resize changed it).
bool BufferNeedsReset(const ConsoleGeometry& geometry);

// The notice to enlarge the window, in white on black, in the window's top left corner
// and cut to what the window shows of the buffer.
void ToNoticeCells(const ConsoleGeometry& geometry, ConsoleCells& cells);

}  // namespace console::win32
