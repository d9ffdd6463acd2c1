#include "console/pc_colors.h"

#include <array>

namespace console {
namespace {
constexpr std::array<int, 8> AnsiOrder = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace

int PcToAnsi(int color) { return AnsiOrder[color & 7]; }

int PcToAnsi16(int color) { return (color & BrightBit) | PcToAnsi(color); }

unsigned PcRgb(int color) {
  constexpr unsigned Dark = 0xAA;
  constexpr unsigned Light = 0x55;  // what the bright colours add to each part
  constexpr unsigned Brown = 0xAA5500;
  if ((color & 0x0F) == 6) {
    return Brown;
  }
  unsigned bright = (color & BrightBit) != 0 ? Light : 0;
  auto part = [&](int bit) { return ((color & bit) != 0 ? Dark : 0) + bright; };
  return (part(4) << 16) | (part(2) << 8) | part(1);
}

}  // namespace console
