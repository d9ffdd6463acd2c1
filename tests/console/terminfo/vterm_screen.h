#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

// What a terminal shows after the bytes it was sent, as libvterm emulates it: no pty, no
// program, only bytes in.
inline constexpr int DirectColor = 0x1000000;

class VtermScreen {
 public:
  // What libvterm tells of its modes as they change.
  struct Properties {
    bool cursorVisible = true;
    bool mouseReports = false;
  };

  VtermScreen(int rows, int columns, bool utf8);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);

  // A cell's character and rendition; colours are palette indexes, -1 the default, or
  // DirectColor + 0xRRGGBB.
  struct Cell {
    char32_t ch;
    int fg;
    int bg;
    bool bold;
    bool reverse;
    bool blink;
    bool operator==(const Cell&) const = default;
  };
  [[nodiscard]] Cell At(int row, int column) const;  // 0-based
  [[nodiscard]] int CursorRow() const;
  [[nodiscard]] int CursorColumn() const;
  [[nodiscard]] bool CursorVisible() const { return properties_.cursorVisible; }
  // Clicks, drags or motion reported to the program.
  [[nodiscard]] bool MouseReports() const { return properties_.mouseReports; }
  [[nodiscard]] int Rows() const { return rows_; }
  [[nodiscard]] int Columns() const { return columns_; }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_;
  int columns_;
  Properties properties_;
};

// Readable in a failed comparison.
std::string Describe(const VtermScreen::Cell& cell);
