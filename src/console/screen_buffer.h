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

}  // namespace console

// The one screen that the console and the toolkit both write and the terminal shows.
extern console::Screen ScreenBuffer;
