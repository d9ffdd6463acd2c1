#pragma once

// A terminal's screen as libvterm keeps it: fed the program's output, it tells each cell,
// the cursor and the modes, and it sends what the terminal itself sends (answers to
// queries, key presses).
//
// Positions are 1-based (column, row), as on the PC screen.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/terminal_keys.h"

struct VTerm;
struct VTermScreen;

namespace e2e {

// Colour of a cell as libvterm holds it: 0-255 for a palette index (0-7 the ANSI
// colours black, red, green, yellow, blue, magenta, cyan, white; 8-15 their bright
// forms), or one of these.
inline constexpr int DefaultColor = -1;  // the terminal's own, no colour was set
inline constexpr int RgbColor = -2;      // a direct colour outside the first 16

struct CellView {
  char32_t ch;  // a blank for a cell never written
  int fg;
  int bg;
  bool reverse;
  bool bold;
  // A direct colour as 0xRRGGBB; -1 where the colour is none.
  int fgRgb = -1;
  int bgRgb = -1;
};

// UTF-8 of one code point, for building expected texts.
std::string Utf8(char32_t ch);
// Each line in UTF-8, as a terminal sends what the user types.
std::vector<std::string> Utf8Lines(const std::array<std::u32string, 4>& typed);
// The cells a UTF-8 text takes on the screen: one per code point.
int CellCount(std::string_view utf8);

class TerminalScreen {
 public:
  // Takes the bytes the terminal sends to the program.
  using Sender = std::function<void(const char* bytes, std::size_t length)>;

  TerminalScreen(int rows, int columns, bool utf8, Sender send);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void Feed(const char* bytes, std::size_t length);
  void Resize(int rows, int columns);
  void Press(Key key) { PressKey(vt_, key); }

  [[nodiscard]] CellView Cell(int column, int row) const;
  [[nodiscard]] std::string Text(int column, int row, int length) const;  // UTF-8
  [[nodiscard]] std::string RowText(int row) const;                       // trailing blanks removed
  [[nodiscard]] bool ScreenContains(std::string_view utf8) const;
  [[nodiscard]] int CursorColumn() const;
  [[nodiscard]] int CursorRow() const;
  // What the next character would be written with: its colours and attributes.
  [[nodiscard]] CellView Pen() const;
  [[nodiscard]] bool CursorVisible() const { return cursorVisible_; }
  [[nodiscard]] bool AltScreen() const { return altScreen_; }
  // Clicks, drags or motion reported to the program.
  [[nodiscard]] bool MouseReports() const { return mouseReports_; }
  [[nodiscard]] int Rows() const { return rows_; }
  [[nodiscard]] int Columns() const { return columns_; }
  // The text of every row with row numbers, the cursor, and how many bytes the program
  // wrote.
  [[nodiscard]] std::string Dump(std::size_t bytesWritten) const;
  // Per cell the foreground and background as hex digits (16 and up: '*', default '.').
  [[nodiscard]] std::string ColorDump() const;

 private:
  Sender send_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_;
  int columns_;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  bool mouseReports_ = false;

  friend struct VTermHooks;
};

}  // namespace e2e
