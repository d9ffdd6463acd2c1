#include "console/painter.h"

#include <algorithm>
#include <cstring>

#include "console/cursor_moves.h"
#include "console/rendition_change.h"

namespace console {
namespace {

// Below this many blanks, writing them costs less than erasing them and moving on.
constexpr int EraseWorthFrom = 9;
// A few cells that look as they should may be cheaper to write again than any move.
constexpr int RewriteCells = 4;

}  // namespace

void Painter::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  Forget();
}

void Painter::Forget() {
  known_ = false;
  rendition_.reset();
  cursorVisible_.reset();
  atRow_ = -1;
}

int Painter::VisibleRows() const { return std::min(ScreenRows, rows_); }

void Painter::SendCap(const char* cap, int first, int second) {
  char bytes[CapBytesMax];
  Send(bytes, ExpandCap(cap, bytes, sizeof bytes, first, second));
}

// A blank that erasing gives: erased cells take the current background colour where the
// terminal has back colour erase, its default colours otherwise, and no other attribute.
bool Painter::Erasable(const Shape& shape) const {
  const Rendition& r = shape.rendition;
  return shape.length == 1 && shape.bytes[0] == ' ' && !r.bold && !r.reverse && !r.blink &&
         !r.lineDrawing &&
         (caps_->backColorErase || (r.foreground < 0 && r.background < 0));
}

void Painter::SetRendition(const Rendition& rendition) {
  char bytes[RenditionBytesMax];
  Send(bytes, RenditionBytes(*caps_, rendition_, rendition, bytes));
  rendition_ = rendition;
}

void Painter::MoveTo(int row, int column) {
  if (atRow_ == row && atColumn_ == column) {
    return;
  }
  char rewrite[RewriteCells * GlyphBytesMax];
  int rewriteLength = 0;
  bool canRewrite = known_ && atRow_ == row && column > atColumn_ &&
                    column - atColumn_ <= RewriteCells && rendition_.has_value();
  for (int c = atColumn_; canRewrite && c < column; ++c) {
    std::uint32_t code = front_[static_cast<std::size_t>(row) * ScreenColumns + c];
    if (code == Unknown) {
      canRewrite = false;
      break;
    }
    Shape shape = palette_->ShapeOf(Cell{static_cast<std::uint8_t>(code & 0xFF),
                                         static_cast<Attr>(code >> 8)});
    canRewrite = shape.rendition == *rendition_;
    std::memcpy(rewrite + rewriteLength, shape.bytes, shape.length);
    rewriteLength += shape.length;
  }
  char bytes[MoveBytesMax];
  int length = CheapestMove(*caps_, atRow_, atColumn_, row, column, canRewrite ? rewrite : nullptr,
                            rewriteLength, bytes);
  Send(bytes, static_cast<std::size_t>(length));
  atRow_ = row;
  atColumn_ = column;
}

// After a character in column: in the terminal's last column the cursor waits for a
// wrap, and terminals differ in what a move does then.
void Painter::Advance(int column) {
  atColumn_ = column + 1;
  if (atColumn_ >= columns_) {
    atRow_ = -1;
  }
}

void Painter::SetCursorVisible(bool visible) {
  if (cursorVisible_ == visible) {
    return;
  }
  const char* cap = visible ? caps_->showCursor : caps_->hideCursor;
  if (cap != nullptr) {
    SendCap(cap);
  }
  cursorVisible_ = visible;
}

// The screen's commonest blank, where erasing can give it, is the cleared screen's, so
// that those cells need no bytes.
void Painter::ClearAll(const Screen& screen) {
  int cells = VisibleRows() * ScreenColumns;
  std::array<std::uint16_t, 256> counts{};
  for (int i = 0; i < cells; ++i) {
    if (screen[i].ch == ' ') {
      ++counts[screen[i].attr];
    }
  }
  Cell blank{' ',
             static_cast<Attr>(std::max_element(counts.begin(), counts.end()) - counts.begin())};
  Shape shape = palette_->ShapeOf(blank);
  SetRendition(Erasable(shape) ? shape.rendition : Rendition{});
  SendCap(caps_->clearScreen);
  atRow_ = 0;
  atColumn_ = 0;
  Rendition cleared = *rendition_;
  for (int i = 0; i < cells; ++i) {
    Shape cell = palette_->ShapeOf(screen[i]);
    bool same = Erasable(cell) && (caps_->backColorErase
                                       ? cell.rendition.background == cleared.background
                                       : cell.rendition == Rendition{});
    front_[i] = same ? Code(screen[i]) : Unknown;
  }
  known_ = true;
}

// Erases a run of equal blanks from column where that is cheaper than writing them;
// run is set to the cells it covered.
bool Painter::EraseRun(const Screen& screen, int row, int column, const Shape& shape, int& run) {
  const Cell* want = &screen[static_cast<std::size_t>(row) * ScreenColumns];
  run = 1;
  while (column + run < ScreenColumns && want[column + run] == want[column]) {
    ++run;
  }
  bool toEnd = column + run == ScreenColumns && columns_ == ScreenColumns &&
               caps_->clearToEol != nullptr && run > 1;
  bool cells = caps_->eraseChars != nullptr && run >= EraseWorthFrom;
  if (!toEnd && !cells) {
    return false;
  }
  MoveTo(row, column);
  SetRendition(shape.rendition);
  if (toEnd) {
    SendCap(caps_->clearToEol);
  } else {
    SendCap(caps_->eraseChars, run);
  }
  return true;
}

// The bottom right cell of the terminal: a character there must not scroll.
void Painter::DrawCorner(const Shape& shape) {
  bool toggle = caps_->marginsOff != nullptr && caps_->marginsOn != nullptr;
  if (caps_->autoMargins && !toggle) {
    return;  // left as it is: the program has only a blank there
  }
  MoveTo(rows_ - 1, columns_ - 1);
  SetRendition(shape.rendition);
  if (caps_->autoMargins) {
    SendCap(caps_->marginsOff);
  }
  Send(shape.bytes, shape.length);
  if (caps_->autoMargins) {
    SendCap(caps_->marginsOn);
  }
  atRow_ = -1;
}

void Painter::PaintRow(const Screen& screen, int row) {
  auto offset = static_cast<std::size_t>(row) * ScreenColumns;
  bool cornerIsOurs = rows_ == VisibleRows() && columns_ == ScreenColumns &&
                      row == rows_ - 1;
  for (int column = 0; column < ScreenColumns; ++column) {
    Cell want = screen[offset + column];
    std::uint32_t& have = front_[offset + column];
    if (have == Code(want)) {
      continue;
    }
    Shape shape = palette_->ShapeOf(want);
    int run = 1;
    if (Erasable(shape) && EraseRun(screen, row, column, shape, run)) {
      std::fill_n(&have, run, Code(want));
      column += run - 1;
      continue;
    }
    have = Code(want);
    if (cornerIsOurs && column == ScreenColumns - 1) {
      DrawCorner(shape);
      continue;
    }
    MoveTo(row, column);
    SetRendition(shape.rendition);
    Send(shape.bytes, shape.length);
    Advance(column);
  }
}

void Painter::Paint(const Screen& screen, int cursorRow, int cursorColumn) {
  bool cursorShown = cursorRow >= 0 && cursorRow < VisibleRows() && cursorColumn >= 0 &&
                     cursorColumn < ScreenColumns;
  if (!cursorShown) {
    SetCursorVisible(false);
  }
  if (!known_) {
    ClearAll(screen);
  }
  for (int row = 0; row < VisibleRows(); ++row) {
    PaintRow(screen, row);
  }
  if (cursorShown) {
    MoveTo(cursorRow, cursorColumn);
    SetCursorVisible(true);
  } else if (caps_->hideCursor == nullptr) {
    // A cursor that cannot be hidden waits as near as it gets to its place below the
    // screen, never in the middle of the text.
    MoveTo(VisibleRows() - 1, std::clamp(cursorColumn, 0, ScreenColumns - 1));
  }
}

void Painter::ShowText(const char* const* lines, int count) {
  SetCursorVisible(false);
  SetRendition(Rendition{});
  SendCap(caps_->clearScreen);
  atRow_ = 0;
  atColumn_ = 0;
  for (int i = 0; i < count && i < rows_; ++i) {
    MoveTo(i, 0);
    std::size_t length = std::min(std::strlen(lines[i]), static_cast<std::size_t>(columns_));
    Send(lines[i], length);
    Advance(static_cast<int>(length) - 1);
  }
  known_ = false;  // nothing of the screen buffer is on it
}

void Painter::Beep() { SendCap(caps_->ringBell); }

void Painter::Reset(bool clear) {
  SetRendition(Rendition{});
  SetCursorVisible(true);
  if (clear) {
    SendCap(caps_->clearScreen);
    atRow_ = 0;
    atColumn_ = 0;
  }
  known_ = false;
}

}  // namespace console
