#include "console/win32/console_cells.h"

#include "console/cp437.h"

namespace console::win32 {
namespace {

constexpr Attr BlinkBit = 0x80;

}  // namespace

std::uint16_t ConsoleAttributes(Attr attr, bool brightBackground) {
  return brightBackground ? attr : static_cast<Attr>(attr & ~BlinkBit);
}

void ToConsoleCells(const Screen& screen, bool brightBackground, ConsoleCells& cells) {
  for (std::size_t i = 0; i < screen.size(); ++i) {
    // Every glyph of code page 437 lies in the Basic Multilingual Plane.
    cells[i] = ConsoleCell{static_cast<char16_t>(Cp437Glyph(screen[i].ch)),
                           ConsoleAttributes(screen[i].attr, brightBackground)};
  }
}

}  // namespace console::win32
