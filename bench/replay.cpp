#include "bench/replay.h"

#include <sstream>

namespace bench {
namespace {

using e2e::CellView;
using e2e::DefaultColor;

std::string Describe(const CellView& cell) {
  std::ostringstream text;
  text << "'" << e2e::Utf8(cell.ch) << "' fg " << cell.fg << " bg " << cell.bg
       << (cell.reverse ? " reverse" : "") << (cell.bold ? " bold" : "");
  return text.str();
}

}  // namespace

Snapshot Replay(std::string_view bytes, int rows, int columns) {
  e2e::TerminalScreen screen(rows, columns, true, [](const char*, std::size_t) {});
  screen.Feed(bytes.data(), bytes.size());
  Snapshot shot;
  shot.rows = rows;
  shot.columns = columns;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      shot.cells.push_back(screen.Cell(column, row));
    }
  }
  shot.cursorColumn = screen.CursorColumn();
  shot.cursorRow = screen.CursorRow();
  shot.cursorVisible = screen.CursorVisible();
  shot.pen = PenOf(screen.Pen());
  return shot;
}

Pen PenOf(const CellView& cell) { return Pen{cell.fg, cell.bg, cell.bold, cell.reverse}; }

int ShownBackground(const Pen& pen) {
  if (!pen.reverse) {
    return pen.bg;
  }
  return pen.fg == DefaultColor ? DefaultForegroundShown : pen.fg;
}

bool Same(const CellView& shown, const CellView& wanted) {
  if (shown.ch != wanted.ch) {
    return false;
  }
  return wanted.ch == U' ' ? ShownBackground(PenOf(shown)) == ShownBackground(PenOf(wanted))
                           : PenOf(shown) == PenOf(wanted);
}

std::string Differences(const Snapshot& shown, const Snapshot& wanted) {
  std::ostringstream text;
  int count = 0;
  for (std::size_t i = 0; i < wanted.cells.size() && i < shown.cells.size(); ++i) {
    if (!Same(shown.cells[i], wanted.cells[i]) && count++ < 4) {
      text << "(" << i % static_cast<std::size_t>(wanted.columns) + 1 << ", "
           << i / static_cast<std::size_t>(wanted.columns) + 1 << "): " << Describe(shown.cells[i])
           << " instead of " << Describe(wanted.cells[i]) << "\n";
    }
  }
  if (wanted.cursorVisible != shown.cursorVisible) {
    text << (wanted.cursorVisible ? "the cursor hidden\n" : "the cursor shown\n");
  } else if (wanted.cursorVisible &&
             (wanted.cursorColumn != shown.cursorColumn || wanted.cursorRow != shown.cursorRow)) {
    text << "the cursor at (" << shown.cursorColumn << ", " << shown.cursorRow << ")\n";
  }
  return text.str();
}

}  // namespace bench
