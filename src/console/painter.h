#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/output_buffer.h"
#include "console/palette.h"
#include "console/screen_buffer.h"
#include "console/terminfo.h"

// Owns what the terminal shows: its cells, its cursor and its rendition as far as they
// are known, and sends only what changes, through the output buffer.
namespace console {

class Painter {
 public:
  Painter(const TermCaps& caps, const Palette& palette, OutputBuffer& out)
      : caps_(&caps), palette_(&palette), out_(&out) {}

  // The terminal's size; at least 80 columns when Paint is called.
  void Resize(int rows, int columns);
  // Nothing the terminal shows is known any more: the next Paint draws everything.
  void Forget();
  // Brings the terminal up to the screen, the cursor to the 0-based cell (row, column)
  // where that lies on it, hidden otherwise.
  void Paint(const Screen& screen, int cursorRow, int cursorColumn);
  // A cleared screen with lines of plain text from the top, the cursor hidden.
  void ShowText(const char* const* lines, int count);
  void Beep();
  // Normal rendition and a visible cursor; the screen cleared and the cursor at the top
  // left when clear is set.
  void Reset(bool clear);

 private:
  static constexpr std::uint32_t Unknown = 0x10000;
  static std::uint32_t Code(Cell cell) { return cell.ch | (std::uint32_t{cell.attr} << 8); }

  [[nodiscard]] bool Erasable(const Shape& shape) const;
  [[nodiscard]] int VisibleRows() const;
  void Send(const char* bytes, std::size_t length) { out_->Put(bytes, length); }
  void SendCap(const char* cap, int first = 0, int second = 0);
  void SetRendition(const Rendition& rendition);
  void MoveTo(int row, int column);
  void Advance(int column);
  void SetCursorVisible(bool visible);
  void ClearAll(const Screen& screen);
  void PaintRow(const Screen& screen, int row);
  bool EraseRun(const Screen& screen, int row, int column, const Shape& shape, int& run);
  void DrawCorner(const Shape& shape);

  const TermCaps* caps_;
  const Palette* palette_;
  OutputBuffer* out_;
  int rows_ = ScreenRows;
  int columns_ = ScreenColumns;
  std::array<std::uint32_t, std::size_t{ScreenColumns} * ScreenRows> front_{};
  bool known_ = false;                 // anything of front_
  std::optional<Rendition> rendition_;  // the terminal's, where known
  std::optional<bool> cursorVisible_;
  int atRow_ = -1;  // the terminal's cursor, 0-based; -1: unknown
  int atColumn_ = 0;
};

}  // namespace console
