#include "console/terminfo/vterm_screen.h"

#include <vterm.h>

#include <cstdio>

namespace {

int ColorIndex(const VTermColor& color, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) {
    return -1;
  }
  if (VTERM_COLOR_IS_INDEXED(&color)) {
    return color.indexed.idx;
  }
  return DirectColor + ((color.rgb.red << 16) | (color.rgb.green << 8) | color.rgb.blue);
}

// The user pointer is the screen's properties.
int NoteProperty(VTermProp property, VTermValue* value, void* properties) {
  auto* noted = static_cast<VtermScreen::Properties*>(properties);
  if (property == VTERM_PROP_CURSORVISIBLE) {
    noted->cursorVisible = value->boolean != 0;
  } else if (property == VTERM_PROP_MOUSE) {
    noted->mouseReports = value->number != VTERM_PROP_MOUSE_NONE;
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

}  // namespace

VtermScreen::VtermScreen(int rows, int columns, bool utf8)
    : vt_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &Callbacks, &properties_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

VtermScreen::Cell VtermScreen::At(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  return Cell{cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]),
              ColorIndex(cell.fg, true),
              ColorIndex(cell.bg, false),
              cell.attrs.bold != 0,
              cell.attrs.reverse != 0,
              cell.attrs.blink != 0};
}

int VtermScreen::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int VtermScreen::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

std::string Describe(const VtermScreen::Cell& cell) {
  char text[96];
  std::snprintf(text, sizeof text, "U+%04X fg %d bg %d%s%s%s", static_cast<unsigned>(cell.ch),
                cell.fg, cell.bg, cell.bold ? " bold" : "", cell.reverse ? " reverse" : "",
                cell.blink ? " blink" : "");
  return text;
}
