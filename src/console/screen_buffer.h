#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using Attr = std::uint8_t;

namespace console {

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;

// Two bytes per cell, character then attribute, rows one after another: the layout of
// the PC text screen, so a run of cells past column 80 goes on in the next row.
struct Cell {
  std::uint8_t ch;
  Attr attr;
  constexpr bool operator==(const Cell&) const = default;
};

using Screen = std::array<Cell, std::size_t{ScreenColumns} * ScreenRows>;

// Cell index of the 1-based screen position (x, y).
constexpr int CellIndex(int x, int y) { return (y - 1) * ScreenColumns + (x - 1); }

// Rows of the screen, bit r for the 0-based row r.
using RowMarks = std::uint32_t;
inline constexpr RowMarks AllRows = (RowMarks{1} << ScreenRows) - 1;

// The rows of the run of count cells from the cell index first, those on the screen.
constexpr RowMarks RowsOfRun(int first, int count) {
  if (count <= 0) {
    return 0;
  }
  int top = first < 0 ? 0 : first / ScreenColumns;
  int last = first + count - 1;
  int bottom = last >= ScreenColumns * ScreenRows ? ScreenRows - 1 : last / ScreenColumns;
  return top > bottom || last < 0 ? 0 : (AllRows >> (ScreenRows - 1 - bottom + top)) << top;
}

}  // namespace console

// The one screen that the console and the toolkit both write and the terminal shows.
extern console::Screen ScreenBuffer;
