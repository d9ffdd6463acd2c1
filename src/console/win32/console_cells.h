#pragma once

#include <array>
#include <cstdint>

#include "console/screen_buffer.h"

// The screen as the cells of a Windows console: the code page 437 glyph as UTF-16 and the
// PC attribute, which a console takes as it is (foreground in the low nibble, background
// in the high one, blue 1, green 2, red 4, intensity 8).
namespace console::win32 {

// The fields of a CHAR_INFO.
struct ConsoleCell {
  char16_t ch;
  std::uint16_t attributes;
  constexpr bool operator==(const ConsoleCell&) const = default;
};

using ConsoleCells = std::array<ConsoleCell, std::size_t{ScreenColumns} * ScreenRows>;

// A console cannot blink: bit 7 is the bright background where the program asked for
// that, and is dropped otherwise.
std::uint16_t ConsoleAttributes(Attr attr, bool brightBackground);

void ToConsoleCells(const Screen& screen, bool brightBackground, ConsoleCells& cells);

}  // namespace console::win32
