#pragma once

// What it takes at the least to show a screen, or to turn one screen into another, on an
// xterm-like terminal: the bytes a careful painter would send.

#include <string>
#include <vector>

#include "e2e/pty_session.h"

namespace bench {

// A terminal screen as libvterm holds it, with the cursor.
struct Snapshot {
  int rows = 0;
  int columns = 0;
  std::vector<e2e::CellView> cells;  // row after row
  int cursorColumn = 1;              // 1-based
  int cursorRow = 1;
  bool cursorVisible = true;
};

Snapshot TakeSnapshot(const e2e::PtySession& session);

// The least bytes that show the cells and the cursor of `screen` on a terminal that has
// just been reset: blank, default colours, cursor at the top left.
std::size_t FullFrameLimit(const Snapshot& screen);

// The least bytes that turn `before` into `after`: the changed cells and one cursor move
// (none when writing them leaves the cursor where it belongs).
std::size_t ChangeLimit(const Snapshot& before, const Snapshot& after);

}  // namespace bench
