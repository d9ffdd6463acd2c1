#include "console/win32/window_fit.h"

#include <algorithm>

#include "console/size_notice.h"

namespace console::win32 {
namespace {

constexpr std::uint16_t NoticeAttributes = 0x07;

}  // namespace

bool ScreenFits(const ConsoleGeometry& geometry) {
  return geometry.windowRight - geometry.windowLeft + 1 >= ScreenColumns &&
         geometry.windowBottom - geometry.windowTop + 1 >= NeededRows;
}

BufferPlan PlanBuffer(const ConsoleGeometry& geometry) {
  const int columns = std::max(geometry.windowRight - geometry.windowLeft + 1, ScreenColumns);
  const int rows = std::max(geometry.windowBottom - geometry.windowTop + 1, ScreenRows);
  return BufferPlan{columns, rows, geometry.windowLeft != 0 || geometry.windowTop != 0,
                    columns != geometry.bufferColumns || rows != geometry.bufferRows};
}

void ToNoticeCells(const ConsoleGeometry& geometry, ConsoleCells& cells) {
  cells.fill(ConsoleCell{u' ', NoticeAttributes});
  const int left = std::clamp(geometry.windowLeft, 0, ScreenColumns - 1);
  const int top = std::clamp(geometry.windowTop, 0, ScreenRows - 1);
  const int right = std::clamp(geometry.windowRight, left, ScreenColumns - 1);
  const int bottom = std::clamp(geometry.windowBottom, top, ScreenRows - 1);
  for (int line = 0; line < NoticeLineCount && top + line <= bottom; ++line) {
    const char* text = NoticeLines[line];
    for (int i = 0; text[i] != '\0' && left + i <= right; ++i) {
      cells[static_cast<std::size_t>(CellIndex(left + i + 1, top + line + 1))].ch =
          static_cast<char16_t>(text[i]);
    }
  }
}

}  // namespace console::win32
