#pragma once

// What a terminal shows after some bytes, as libvterm emulates it: the cells, the cursor
// and the pen it would write the next character with.

#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/pty_session.h"

namespace bench {

struct Pen {
  int fg = e2e::DefaultColor;
  int bg = e2e::DefaultColor;
  bool bold = false;
  bool reverse = false;
  auto operator<=>(const Pen&) const = default;
};

struct Snapshot {
  int rows = 0;
  int columns = 0;
  std::vector<e2e::CellView> cells;  // row after row
  int cursorColumn = 1;              // 1-based
  int cursorRow = 1;
  bool cursorVisible = true;
  Pen pen;
};

// A fresh UTF-8 terminal of that size, sent the bytes.
Snapshot Replay(std::string_view bytes, int rows = 25, int columns = 80);

Pen PenOf(const e2e::CellView& cell);
// A background that shows the terminal's default foreground colour (reverse video).
inline constexpr int DefaultForegroundShown = -100;
// The colour a blank written with the pen shows.
int ShownBackground(const Pen& pen);
// What the user sees of a cell: the character and the colours it shows; a blank shows
// only its background.
bool Same(const e2e::CellView& shown, const e2e::CellView& wanted);
// Every cell the same to the eye, and the cursor where it shows; else what differs.
std::string Differences(const Snapshot& shown, const Snapshot& wanted);

}  // namespace bench
