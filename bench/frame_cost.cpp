#include "bench/frame_cost.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

// The model: a greedy painter on an xterm (auto-margins, background colour erase). It
// goes through the cells that must change in reading order. To reach the next one it
// sends the shortest of: nothing, CR, CR LF, backspaces, CUF/CUB/CUU/CUD, CHA, VPA, CUP
// (parameters left out where 1 is meant), or, on the same row, the cells in between once
// more when its pen shows them as they are. Before a cell it changes the pen only when
// the cell would look different: a blank needs only its background. The SGR is the
// shorter of changing the attributes that differ and resetting first. A run of equal
// cells may be sent as one and REP, a run of blanks as ECH or EL. After a column 80
// write the next row's first cell costs no move. A full frame may start with an erase in
// one background colour (SGR and ED 2) when that is cheaper. The cursor's place and its
// visibility cost what the moves and DECTCEM cost. Modes (alternate screen, keypad) are
// no part of the cells and are not counted.

namespace bench {
namespace {

using e2e::CellView;
using e2e::DefaultColor;

// A background that shows the terminal's default foreground colour (reverse video).
constexpr int DefaultForegroundShown = -100;
constexpr std::size_t EraseScreen = 4;   // ESC [ 2 J
constexpr std::size_t CursorToggle = 6;  // ESC [ ? 2 5 h / l

struct Pen {
  int fg = DefaultColor;
  int bg = DefaultColor;
  bool bold = false;
  bool reverse = false;
  bool operator==(const Pen&) const = default;
};

struct Cursor {
  int column = 1;
  int row = 1;
  bool pendingWrap = false;  // after a write in the last column
};

Pen PenOf(const CellView& cell) { return Pen{cell.fg, cell.bg, cell.bold, cell.reverse}; }

int ShownBackground(const Pen& pen) {
  if (!pen.reverse) {
    return pen.bg;
  }
  return pen.fg == DefaultColor ? DefaultForegroundShown : pen.fg;
}

bool Blank(const CellView& cell) { return cell.ch == U' '; }

// Writing the cell with this pen makes it look as it should.
bool Shows(const Pen& pen, const CellView& cell) {
  return Blank(cell) ? ShownBackground(pen) == ShownBackground(PenOf(cell)) : pen == PenOf(cell);
}

bool Same(const CellView& a, const CellView& b) { return a.ch == b.ch && Shows(PenOf(a), b); }

std::size_t Utf8Length(char32_t ch) {
  if (ch < 0x80) {
    return 1;
  }
  if (ch < 0x800) {
    return 2;
  }
  return ch < 0x10000 ? 3 : 4;
}

std::size_t Digits(int n) {
  std::size_t digits = 1;
  for (; n >= 10; n /= 10) {
    ++digits;
  }
  return digits;
}

// ESC [ n letter, with n left out when it is 1.
std::size_t Csi(int n) { return 3 + (n > 1 ? Digits(n) : 0); }

std::size_t CursorPosition(int column, int row) {
  return 3 + (row > 1 ? Digits(row) : 0) + (column > 1 ? 1 + Digits(column) : 0);
}

std::size_t MoveCost(const Cursor& from, int column, int row) {
  if (!from.pendingWrap && from.column == column && from.row == row) {
    return 0;
  }
  std::size_t best = CursorPosition(column, row);
  int dx = column - from.column;
  int dy = row - from.row;
  if (dy == 0) {
    best = std::min(best, Csi(column));  // CHA
    if (column == 1) {
      best = std::min<std::size_t>(best, 1);  // CR
    }
    if (dx > 0) {
      best = std::min(best, Csi(dx));  // CUF
    } else if (dx < 0) {
      best = std::min({best, static_cast<std::size_t>(-dx), Csi(-dx)});  // BS, CUB
    }
    return best;
  }
  if (dx == 0) {
    best = std::min({best, Csi(std::abs(dy)), Csi(row)});  // CUD/CUU, VPA
  }
  if (column == 1) {
    best = std::min(best, 1 + (dy == 1 ? 1 : Csi(std::abs(dy))));  // CR, then LF or CUD/CUU
  }
  return best;
}

std::size_t ColorParameter(int color, bool foreground) {
  if (color == DefaultColor || color < 8) {
    return 2;  // 39, 49, 3n, 4n
  }
  if (color < 16) {
    return foreground ? 2 : 3;  // 9n, 10n
  }
  if (color == e2e::RgbColor) {
    return 12;  // 38;2;r;g;b, a typical length
  }
  return 5 + Digits(color);  // 38;5;n
}

std::size_t SgrCost(const Pen& from, const Pen& to) {
  if (from == to) {
    return 0;
  }
  auto parameters = [&](const Pen& base, std::size_t& count) {
    std::size_t length = 0;
    count = 0;
    if (to.fg != base.fg) {
      length += ColorParameter(to.fg, true);
      ++count;
    }
    if (to.bg != base.bg) {
      length += ColorParameter(to.bg, false);
      ++count;
    }
    if (to.bold != base.bold) {
      length += to.bold ? 1 : 2;  // 1, 22
      ++count;
    }
    if (to.reverse != base.reverse) {
      length += to.reverse ? 1 : 2;  // 7, 27
      ++count;
    }
    return length;
  };
  std::size_t changed = 0;
  std::size_t changes = parameters(from, changed);
  std::size_t set = 0;
  std::size_t fromReset = parameters(Pen{}, set);
  // ESC [ p;p m, or ESC [ ;p;p m that resets first.
  return std::min(2 + changes + (changed - 1) + 1, 3 + set + fromReset);
}

struct Painter {
  Cursor cursor;
  Pen pen;
  std::size_t bytes = 0;
};

// The cost of reaching (column, row) for the next write.
std::size_t Reach(const Painter& painter, const Snapshot& target, int column, int row) {
  const Cursor& at = painter.cursor;
  if (at.pendingWrap && column == 1 && row == at.row + 1) {
    return 0;
  }
  std::size_t move = MoveCost(at, column, row);
  if (!at.pendingWrap && row == at.row && column > at.column) {
    std::size_t through = 0;
    bool shown = true;
    for (int x = at.column; x < column && shown; ++x) {
      const CellView& cell = target.cells[(row - 1) * target.columns + x - 1];
      shown = Shows(painter.pen, cell);
      through += Utf8Length(cell.ch);
    }
    if (shown) {
      move = std::min(move, through);
    }
  }
  return move;
}

// Paints the cells of `target` marked in `paint`, in reading order.
void Paint(Painter& painter, const Snapshot& target, const std::vector<bool>& paint) {
  const int count = static_cast<int>(target.cells.size());
  int index = 0;
  while (index < count) {
    if (!paint[index]) {
      ++index;
      continue;
    }
    int column = index % target.columns + 1;
    int row = index / target.columns + 1;
    painter.bytes += Reach(painter, target, column, row);
    const CellView& cell = target.cells[index];
    if (!Shows(painter.pen, cell)) {
      painter.bytes += SgrCost(painter.pen, PenOf(cell));
      painter.pen = PenOf(cell);
    }
    // A run of the same cell: written out, repeated (REP), or for blanks erased (ECH, or
    // EL up to the last column), which leaves the cursor at the run's start. The choice
    // looks one cell ahead, at the next one to paint.
    int run = 1;
    while (column + run <= target.columns && paint[index + run] &&
           Same(target.cells[index + run], cell)) {
      ++run;
    }
    int next = index + run;
    while (next < count && !paint[next]) {
      ++next;
    }
    std::size_t length = Utf8Length(cell.ch);
    Painter written = painter;
    written.bytes +=
        std::min(static_cast<std::size_t>(run) * length, length + (run > 1 ? Csi(run - 1) : 0));
    written.cursor.row = row;
    written.cursor.pendingWrap = column + run - 1 == target.columns;
    written.cursor.column = written.cursor.pendingWrap ? target.columns : column + run;
    Painter best = written;
    if (Blank(cell) && run > 1) {
      Painter erased = painter;
      erased.cursor = Cursor{column, row, false};
      erased.bytes += column + run - 1 == target.columns ? Csi(1) : Csi(run);  // EL, ECH
      auto ahead = [&](const Painter& p) {
        return next < count ? Reach(p, target, next % target.columns + 1, next / target.columns + 1)
                            : 0;
      };
      if (erased.bytes + ahead(erased) < written.bytes + ahead(written)) {
        best = erased;
      }
    }
    painter = best;
    index += run;
  }
}

void PlaceCursor(Painter& painter, bool wasVisible, const Snapshot& target) {
  if (target.cursorVisible) {
    painter.bytes += MoveCost(painter.cursor, target.cursorColumn, target.cursorRow);
  }
  if (target.cursorVisible != wasVisible) {
    painter.bytes += CursorToggle;
  }
}

}  // namespace

Snapshot TakeSnapshot(const e2e::PtySession& session) {
  Snapshot shot;
  shot.rows = session.Rows();
  shot.columns = session.Columns();
  for (int row = 1; row <= shot.rows; ++row) {
    for (int column = 1; column <= shot.columns; ++column) {
      shot.cells.push_back(session.Cell(column, row));
    }
  }
  shot.cursorColumn = session.CursorColumn();
  shot.cursorRow = session.CursorRow();
  shot.cursorVisible = session.CursorVisible();
  return shot;
}

std::size_t FullFrameLimit(const Snapshot& screen) {
  // Each background that blanks show is a candidate for the erase; DefaultColor stands
  // for no erase at all.
  std::set<int> backgrounds{DefaultColor};
  for (const CellView& cell : screen.cells) {
    if (Blank(cell)) {
      backgrounds.insert(ShownBackground(PenOf(cell)));
    }
  }
  std::size_t best = SIZE_MAX;
  for (int background : backgrounds) {
    Painter painter;
    if (background == DefaultForegroundShown) {
      painter.pen.reverse = true;
    } else {
      painter.pen.bg = background;
    }
    if (background != DefaultColor) {
      painter.bytes = SgrCost(Pen{}, painter.pen) + EraseScreen;
    }
    std::vector<bool> paint;
    for (const CellView& cell : screen.cells) {
      paint.push_back(!(Blank(cell) && ShownBackground(PenOf(cell)) == background));
    }
    Paint(painter, screen, paint);
    PlaceCursor(painter, true, screen);
    best = std::min(best, painter.bytes);
  }
  return best;
}

std::size_t ChangeLimit(const Snapshot& before, const Snapshot& after) {
  Painter painter;
  painter.cursor.column = before.cursorColumn;
  painter.cursor.row = before.cursorRow;
  // The pen the terminal would still hold from the last write: taken to be that of the
  // cell under the cursor (in a field, the field's colours).
  if (before.cursorVisible) {
    painter.pen =
        PenOf(before.cells[(before.cursorRow - 1) * before.columns + before.cursorColumn - 1]);
  }
  std::vector<bool> paint;
  for (std::size_t i = 0; i < after.cells.size(); ++i) {
    paint.push_back(!Same(before.cells[i], after.cells[i]));
  }
  Paint(painter, after, paint);
  PlaceCursor(painter, before.cursorVisible, after);
  return painter.bytes;
}

}  // namespace bench
