#include "bench/replay.h"

#include <vterm.h>

#include <sstream>

namespace bench {
namespace {

using e2e::CellView;
using e2e::DefaultColor;

int ColorIndex(const VTermColor& color, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) {
    return DefaultColor;
  }
  return VTERM_COLOR_IS_INDEXED(&color) ? color.indexed.idx : e2e::RgbColor;
}

int NoteProperty(VTermProp property, VTermValue* value, void* cursorVisible) {
  if (property == VTERM_PROP_CURSORVISIBLE) {
    *static_cast<bool*>(cursorVisible) = value->boolean != 0;
  }
  return 1;
}

const VTermScreenCallbacks Callbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = NoteProperty,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

std::string Describe(const CellView& cell) {
  std::ostringstream text;
  text << "'" << e2e::Utf8(cell.ch) << "' fg " << cell.fg << " bg " << cell.bg
       << (cell.reverse ? " reverse" : "") << (cell.bold ? " bold" : "");
  return text.str();
}

}  // namespace

Snapshot Replay(std::string_view bytes, int rows, int columns) {
  VTerm* vt = vterm_new(rows, columns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  Snapshot shot;
  vterm_screen_set_callbacks(screen, &Callbacks, &shot.cursorVisible);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen);
  shot.rows = rows;
  shot.columns = columns;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      shot.cells.push_back(
          CellView{cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]),
                   ColorIndex(cell.fg, true), ColorIndex(cell.bg, false), cell.attrs.reverse != 0,
                   cell.attrs.bold != 0});
    }
  }
  VTermState* state = vterm_obtain_state(vt);
  VTermPos cursor{};
  vterm_state_get_cursorpos(state, &cursor);
  shot.cursorRow = cursor.row + 1;
  shot.cursorColumn = cursor.col + 1;
  VTermValue value{};
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  shot.pen.fg = ColorIndex(value.color, true);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  shot.pen.bg = ColorIndex(value.color, false);
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &value);
  shot.pen.bold = value.boolean != 0;
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
  shot.pen.reverse = value.boolean != 0;
  vterm_free(vt);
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
