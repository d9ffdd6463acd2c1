#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/screen_buffer.h"
#include "console/terminfo/output/cursor_moves.h"
#include "console/terminfo/output/output_buffer.h"
#include "console/terminfo/output/palette.h"
#include "console/terminfo/output/run_caps.h"
#include "console/terminfo/terminfo.h"

// Owns what the terminal shows: its cells, its cursor and its rendition as far as they
// are known, and sends only what changes, through the output buffer: one pass over the
// changed cells in screen order, each run of them reached by the shortest move of a
// fixed ladder and then written, repeated or erased, whichever is shortest.
namespace console {

class Painter {
 public:
  Painter(const TermCaps& caps, const Palette& palette, OutputBuffer& out)
      : caps_(&caps), palette_(&palette), out_(&out), moves_(caps), runs_(caps) {}

  // The terminal's size; at least 80 columns when Paint is called. What it shows is
  // forgotten; its rendition and its cursor's visibility stay.
  void Resize(int rows, int columns);
  // Nothing the terminal shows is known any more, nor its rendition or cursor: it may
  // have been used meanwhile, and the next Paint sets everything. Until the painter has
  // sent anything there is nothing to forget.
  void Forget();
  // Brings the terminal up to the screen, the cursor to the 0-based cell (row, column)
  // where that lies on it, hidden otherwise. Only the changed rows can differ from the
  // screen of the last paint; all are looked at where the terminal is not known.
  void Paint(const Screen& screen, RowMarks changed, int cursorRow, int cursorColumn);
  // A cleared screen with lines of plain text from the top, the cursor hidden.
  void ShowText(const char* const* lines, int count);
  void Beep();

 private:
  static constexpr std::uint32_t Unknown = 0x10000;
  static std::uint32_t Code(Cell cell) { return cell.ch | (std::uint32_t{cell.attr} << 8); }

  // What the terminal shows, as far as it is known.
  struct Known {
    std::array<std::uint32_t, std::size_t{ScreenColumns} * ScreenRows> cells{};
    bool any = false;  // anything of cells
    std::optional<Rendition> rendition;
    // Unknown at first: another program may have hidden the cursor and left it so.
    std::optional<bool> cursorVisible;
    CursorPlace cursor;
  };
  // The known cells as a move may write them again, in the given rendition.
  class Shown final : public ShownCells {
   public:
    Shown(const Painter& painter, const std::optional<Rendition>& rendition)
        : painter_(&painter), rendition_(&rendition) {}
    int Redraw(int row, int from, int to, char* out, int capacity) const override;

   private:
    const Painter* painter_;
    const std::optional<Rendition>* rendition_;
  };
  // The cell that the cursor goes to next; row < 0: none.
  struct Target {
    int row = -1;
    int column = 0;
  };

  [[nodiscard]] Shape ShapeAt(int row, int column) const;
  [[nodiscard]] bool Erasable(const Shape& shape) const;
  [[nodiscard]] int VisibleRows() const;
  [[nodiscard]] bool CornerIsOurs() const;
  void Send(const char* bytes, std::size_t length);
  void SendCap(const char* cap, int first = 0, int second = 0);
  void SetRendition(const Rendition& rendition);
  [[nodiscard]] int MoveCost(CursorPlace from, Target to, const Rendition& rendition);
  void WriteMove(const Move& move, int row, int column);
  void MoveTo(int row, int column);
  void Reach(int row, int column, const Rendition& rendition);
  void Advance(int column);
  void SetCursorVisible(bool visible);
  void ClearAll(const Screen& screen);
  [[nodiscard]] int NextChange(const Screen& screen, int from) const;
  int PaintText(const Screen& screen, int at, int end);
  void PaintRun(const Screen& screen, int row, int column, int last, int end, Target next);
  void Write(const Shape& shape, int row, int column, int count);
  void DrawCorner(const Shape& shape, int row);

  const TermCaps* caps_;
  const Palette* palette_;
  OutputBuffer* out_;
  CursorMoves moves_;
  RunCaps runs_;
  int rows_ = ScreenRows;
  int columns_ = ScreenColumns;
  Known known_;
  bool touched_ = false;         // bytes sent since the terminal was last known
  RowMarks compared_ = AllRows;  // the rows this paint compares
};

}  // namespace console
