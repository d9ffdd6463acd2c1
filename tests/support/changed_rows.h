#pragma once

// The rows in which two screens differ: what a writer had to mark, for the terminals that
// the tests stand in with.

#include <algorithm>
#include <cstddef>

#include "console/screen_buffer.h"

inline console::RowMarks RowsThatDiffer(const console::Screen& before,
                                        const console::Screen& after) {
  console::RowMarks rows = 0;
  for (int row = 0; row < console::ScreenRows; ++row) {
    auto first = static_cast<std::ptrdiff_t>(row) * console::ScreenColumns;
    if (!std::equal(after.begin() + first, after.begin() + first + console::ScreenColumns,
                    before.begin() + first)) {
      rows |= console::RowMarks{1} << row;
    }
  }
  return rows;
}
