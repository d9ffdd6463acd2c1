#pragma once

#include <array>

// The xterm palette index that shows PC colour 0-15: the PC counts blue-green-red, the
// terminal red-green-blue.
inline int XtermIndexOfPc(int pcColor) {
  constexpr std::array<int, 16> Index = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  return Index[static_cast<std::size_t>(pcColor & 0x0F)];
}

// The foreground and background of a PC attribute as a terminal of 16 colours shows them.
struct XtermColors {
  int fg;
  int bg;
};
inline XtermColors XtermColorsOf(unsigned attr) {
  return {XtermIndexOfPc(static_cast<int>(attr & 0x0F)),
          XtermIndexOfPc(static_cast<int>(attr >> 4))};
}
