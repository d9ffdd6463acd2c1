#include "e2e/harness/terminal_screen.h"

#include <vterm.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <utility>

#include "console/terminfo/input/utf8_step.h"

namespace e2e {

namespace {

int ColorIndex(const VTermColor& color, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) {
    return DefaultColor;
  }
  return VTERM_COLOR_IS_INDEXED(&color) ? color.indexed.idx : RgbColor;
}

int Rgb(const VTermColor& color) {
  return VTERM_COLOR_IS_RGB(&color)
             ? (color.rgb.red << 16) | (color.rgb.green << 8) | color.rgb.blue
             : -1;
}

}  // namespace

std::string Utf8(char32_t ch) {
  char bytes[console::Utf8BytesMax];
  return {bytes, console::EncodeUtf8(ch, bytes)};
}

std::vector<std::string> Utf8Lines(const std::array<std::u32string, 4>& typed) {
  std::vector<std::string> lines;
  for (const std::u32string& line : typed) {
    std::string bytes;
    for (char32_t ch : line) {
      bytes += Utf8(ch);
    }
    lines.push_back(bytes);
  }
  return lines;
}

int CellCount(std::string_view utf8) {
  int cells = 0;
  for (char c : utf8) {
    cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return cells;
}

struct VTermHooks {
  static void Output(const char* bytes, std::size_t length, void* user) {
    static_cast<TerminalScreen*>(user)->send_(bytes, length);
  }
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* screen = static_cast<TerminalScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      screen->cursorVisible_ = value->boolean != 0;
    } else if (prop == VTERM_PROP_ALTSCREEN) {
      screen->altScreen_ = value->boolean != 0;
    } else if (prop == VTERM_PROP_MOUSE) {
      screen->mouseReports_ = value->number != VTERM_PROP_MOUSE_NONE;
    }
    return 1;
  }
};

namespace {
const VTermScreenCallbacks ScreenCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = VTermHooks::TermProp,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};
}  // namespace

TerminalScreen::TerminalScreen(int rows, int columns, bool utf8, Sender send)
    : send_(std::move(send)), rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  vterm_output_set_callback(vt_, VTermHooks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &ScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() { vterm_free(vt_); }

void TerminalScreen::Feed(const char* bytes, std::size_t length) {
  vterm_input_write(vt_, bytes, length);
  vterm_screen_flush_damage(screen_);
}

void TerminalScreen::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
}

CellView TerminalScreen::Cell(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  CellView view{};
  view.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  view.fg = ColorIndex(cell.fg, true);
  view.bg = ColorIndex(cell.bg, false);
  view.reverse = cell.attrs.reverse != 0;
  view.bold = cell.attrs.bold != 0;
  view.fgRgb = Rgb(cell.fg);
  view.bgRgb = Rgb(cell.bg);
  return view;
}

std::string TerminalScreen::Text(int column, int row, int length) const {
  std::string text;
  for (int x = column; x < column + length && x <= columns_; ++x) {
    text += Utf8(Cell(x, row).ch);
  }
  return text;
}

std::string TerminalScreen::RowText(int row) const {
  std::u32string cells;
  for (int x = 1; x <= columns_; ++x) {
    cells += Cell(x, row).ch;
  }
  while (!cells.empty() && cells.back() == U' ') {
    cells.pop_back();
  }
  std::string text;
  for (char32_t ch : cells) {
    text += Utf8(ch);
  }
  return text;
}

bool TerminalScreen::ScreenContains(std::string_view utf8) const {
  for (int row = 1; row <= rows_; ++row) {
    if (RowText(row).find(utf8) != std::string::npos) {
      return true;
    }
  }
  return false;
}

int TerminalScreen::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

CellView TerminalScreen::Pen() const {
  VTermState* state = vterm_obtain_state(vt_);
  VTermValue value{};
  CellView pen{U' ', DefaultColor, DefaultColor, false, false};
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  pen.fg = ColorIndex(value.color, true);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  pen.bg = ColorIndex(value.color, false);
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &value);
  pen.bold = value.boolean != 0;
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
  pen.reverse = value.boolean != 0;
  return pen;
}

int TerminalScreen::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

std::string TerminalScreen::Dump(std::size_t bytesWritten) const {
  std::ostringstream text;
  text << "screen " << columns_ << "x" << rows_ << (altScreen_ ? ", alternate" : ", normal")
       << ", cursor at (" << CursorColumn() << ", " << CursorRow() << ") "
       << (cursorVisible_ ? "visible" : "hidden") << ", " << bytesWritten << " bytes written\n";
  for (int row = 1; row <= rows_; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", row);
    text << number << RowText(row) << "\n";
  }
  return text.str();
}

std::string TerminalScreen::ColorDump() const {
  auto digit = [](int color) {
    if (color == DefaultColor) {
      return '.';
    }
    if (color < 0 || color > 15) {
      return '*';
    }
    return "0123456789abcdef"[color];
  };
  std::ostringstream text;
  text << "foreground and background per row\n";
  for (int row = 1; row <= rows_; ++row) {
    std::string fg;
    std::string bg;
    for (int x = 1; x <= columns_; ++x) {
      CellView cell = Cell(x, row);
      fg += digit(cell.fg);
      bg += digit(cell.bg);
    }
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", row);
    text << number << fg << "  " << bg << "\n";
  }
  return text.str();
}

}  // namespace e2e
