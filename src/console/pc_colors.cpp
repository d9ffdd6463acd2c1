#include "console/pc_colors.h"

#include <array>

namespace console {
namespace {
constexpr std::array<int, 8> AnsiOrder = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace

int PcToAnsi(int color) { return AnsiOrder[color & 7]; }

int PcToAnsi16(int color) { return (color & BrightBit) | PcToAnsi(color); }

}  // namespace console
