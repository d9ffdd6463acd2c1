#pragma once

#include <sstream>
#include <string>

#include "console/console.h"
#include "console/screen_buffer.h"

// A screen where no two neighbouring cells look alike, so any stray write shows.
inline console::Cell PatternCell(int index) {
  return console::Cell{static_cast<std::uint8_t>(0x21 + index % 90),
                       static_cast<Attr>((index * 7 + 3) % 256)};
}

inline console::Screen PatternScreen() {
  console::Screen screen{};
  for (int i = 0; i < static_cast<int>(screen.size()); ++i) {
    screen[static_cast<std::size_t>(i)] = PatternCell(i);
  }
  return screen;
}

// Written as every writer writes: its rows marked.
inline void FillPattern() {
  ScreenBuffer = PatternScreen();
  console::MarkChanged(console::AllRows);
}

// The cells in which two screens differ, as "(x,y)" positions; empty when equal.
inline std::string DifferingCells(const console::Screen& expected, const console::Screen& actual) {
  std::ostringstream out;
  int shown = 0;
  for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
    const auto& e = expected[static_cast<std::size_t>(i)];
    const auto& a = actual[static_cast<std::size_t>(i)];
    if (!(e == a) && shown++ < 12) {
      out << "(" << i % console::ScreenColumns + 1 << "," << i / console::ScreenColumns + 1
          << ": want " << std::hex << int{e.ch} << "/" << int{e.attr} << " got " << int{a.ch} << "/"
          << int{a.attr} << std::dec << ") ";
    }
  }
  return out.str();
}

inline void SetCell(console::Screen& screen, int x, int y, std::uint8_t ch, Attr attr) {
  screen[static_cast<std::size_t>(console::CellIndex(x, y))] = console::Cell{ch, attr};
}
