#include "console/terminfo/output/painter.h"

#include <algorithm>
#include <cstring>

#include "console/terminfo/output/rendition_change.h"

namespace console {

int Painter::Shown::Redraw(int row, int from, int to, char* out, int capacity) const {
  if (!rendition_->has_value() || !painter_->known_.any) {
    return -1;
  }
  int length = 0;
  for (int column = from; column < to; ++column) {
    if (painter_->known_.cells[(static_cast<std::size_t>(row) * ScreenColumns) + column] ==
        Unknown) {
      return -1;
    }
    Shape shape = painter_->ShapeAt(row, column);
    if (shape.rendition != **rendition_ || length + shape.length > capacity) {
      return -1;
    }
    std::memcpy(out + length, shape.bytes, shape.length);
    length += shape.length;
  }
  return length;
}

bool Painter::Shown::Blanks(int row, int from, int to) const {
  char bytes[MoveBytesMax];
  int length = to - from <= MoveBytesMax ? Redraw(row, from, to, bytes, MoveBytesMax) : -1;
  return length == to - from &&
         std::all_of(bytes, bytes + length, [](char byte) { return byte == ' '; });
}

void Painter::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  known_.any = false;
  known_.cursor = CursorPlace{};
}

void Painter::Forget() {
  if (!touched_) {
    return;  // nothing sent since the terminal was last known: nothing to forget
  }
  known_.any = false;
  known_.rendition.reset();
  known_.cursorVisible.reset();
  known_.cursor = CursorPlace{};
  touched_ = false;
}

int Painter::VisibleRows() const { return std::min(ScreenRows, rows_); }

Shape Painter::ShapeAt(int row, int column) const {
  std::uint32_t code = known_.cells[(static_cast<std::size_t>(row) * ScreenColumns) + column];
  return palette_->ShapeOf(
      Cell{static_cast<std::uint8_t>(code & 0xFF), static_cast<Attr>((code >> 8) & 0xFF)});
}

void Painter::Send(const char* bytes, std::size_t length) {
  if (toTrial_) {
    if (trialLength_ + length <= trial_.size()) {
      std::memcpy(trial_.data() + trialLength_, bytes, length);
    }
    trialLength_ += length;
    return;
  }
  touched_ = touched_ || length > 0;
  out_->Put(bytes, length);
}

void Painter::SendCap(const char* cap, int first, int second) {
  char bytes[CapBytesMax];
  Send(bytes, ExpandCap(cap, bytes, sizeof bytes, first, second));
}

// A blank that erasing gives: erased cells take the current rendition's colours where
// the terminal has back colour erase, its default colours otherwise, and no other
// attribute.
bool Painter::Erasable(const Shape& shape) const {
  const Rendition& r = shape.rendition;
  return shape.length == 1 && shape.bytes[0] == ' ' && !r.bold && !r.reverse && !r.blink &&
         !r.lineDrawing && (caps_->backColorErase || (r.foreground < 0 && r.background < 0));
}

void Painter::SetRendition(const Rendition& rendition) {
  if (known_.rendition == rendition) {
    return;
  }
  char bytes[RenditionBytesMax];
  Send(bytes, RenditionBytes(*caps_, known_.rendition, rendition, bytes));
  known_.rendition = rendition;
}

int Painter::MoveCost(CursorPlace from, Target to, const Rendition& rendition) {
  if (to.row < 0) {
    return 0;
  }
  std::optional<Rendition> pen = rendition;
  return moves_.Plan(from, to.row, to.column, Shown(*this, pen), columns_).length;
}

void Painter::WriteMove(const Move& move, int row, int column) {
  char bytes[MoveBytesMax];
  Send(bytes, static_cast<std::size_t>(moves_.Write(move, Shown(*this, known_.rendition), bytes)));
  known_.cursor = CursorPlace{row, column};
}

void Painter::MoveTo(int row, int column) {
  WriteMove(moves_.Plan(known_.cursor, row, column, Shown(*this, known_.rendition), columns_), row,
            column);
}

// The cursor to the cell and the rendition set, the change of rendition before the move
// where the move then writes cells again on its way.
void Painter::Reach(int row, int column, const Rendition& rendition) {
  Move before = moves_.Plan(known_.cursor, row, column, Shown(*this, known_.rendition), columns_);
  if (known_.rendition != rendition) {
    std::optional<Rendition> next = rendition;
    Move after = moves_.Plan(known_.cursor, row, column, Shown(*this, next), columns_);
    if (after.length < before.length) {
      SetRendition(rendition);
      WriteMove(after, row, column);
      return;
    }
  }
  WriteMove(before, row, column);
  SetRendition(rendition);
}

// After a character in column: in the terminal's last column the cursor waits for a
// wrap, and terminals differ in what a move does then.
void Painter::Advance(int column) {
  known_.cursor.column = column + 1;
  if (known_.cursor.column >= columns_) {
    known_.cursor = CursorPlace{};
  }
}

void Painter::SetCursorVisible(bool visible) {
  if (known_.cursorVisible == visible) {
    return;
  }
  const char* cap = visible ? caps_->showCursor : caps_->hideCursor;
  if (cap != nullptr) {
    SendCap(cap);
  }
  known_.cursorVisible = visible;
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
  known_.cursor = CursorPlace{0, 0};
  Rendition cleared = *known_.rendition;
  for (int i = 0; i < cells; ++i) {
    // Only these bytes can show as a blank that erasing gives (0xFF as ASCII's blank).
    std::uint8_t ch = screen[i].ch;
    bool blank = ch == ' ' || ch == 0 || ch == 0xFF;
    Shape cell = blank ? palette_->ShapeOf(screen[i]) : Shape{};
    bool same = blank && Erasable(cell) && cell.rendition == cleared;
    known_.cells[i] = same ? Code(screen[i]) : Unknown;
  }
  known_.any = true;
}

int Painter::ChangedRows(const Screen& screen, int* rows) const {
  int count = 0;
  for (int row = 0; row < VisibleRows(); ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      std::size_t at = static_cast<std::size_t>(row) * ScreenColumns + column;
      if (known_.cells[at] != Code(screen[at])) {
        rows[count++] = row;
        break;
      }
    }
  }
  return count;
}

Painter::Target Painter::NextTarget(const Screen& screen, const int* rows, int count, int index,
                                    int column, Target cursor) const {
  for (int i = index; i < count; ++i) {
    for (int c = i == index ? column : 0; c < ScreenColumns; ++c) {
      std::size_t at = static_cast<std::size_t>(rows[i]) * ScreenColumns + c;
      if (known_.cells[at] != Code(screen[at])) {
        return Target{rows[i], c};
      }
    }
  }
  return cursor;
}

// Cells [column, end) of row are equal; those up to last, the last that changed, are
// drawn: written, written once and repeated, or erased, whichever costs least with the
// move to the next cell to draw.
void Painter::PaintRun(const Screen& screen, int row, int column, int last, int end, Target next) {
  std::size_t offset = static_cast<std::size_t>(row) * ScreenColumns;
  Cell want = screen[offset + column];
  int count = last - column + 1;
  Shape shape = palette_->ShapeOf(want);
  Reach(row, column, shape.rendition);
  std::fill_n(&known_.cells[offset + column], count, Code(want));

  int written = count * shape.length;
  int repeat = caps_->repeatChar != nullptr && count > 1 ? runs_.RepeatLength(count) : -1;
  bool repeated = repeat >= 0 && shape.length + repeat < written;
  if (repeated) {
    written = shape.length + repeat;
  }
  CursorPlace afterWriting{row, column + count};
  if (afterWriting.column >= columns_) {
    afterWriting = CursorPlace{};
  }
  int writeCost = written + MoveCost(afterWriting, next, shape.rendition);

  int erased = -1;
  bool toLineEnd = false;
  if (Erasable(shape)) {
    erased = caps_->eraseChars != nullptr ? runs_.EraseLength(count) : -1;
    int line = end == ScreenColumns && columns_ == ScreenColumns ? runs_.LineEraseLength() : -1;
    toLineEnd = line >= 0 && (erased < 0 || line < erased);
    erased = toLineEnd ? line : erased;
  }
  if (erased >= 0 && erased + MoveCost(known_.cursor, next, shape.rendition) < writeCost) {
    if (toLineEnd) {
      SendCap(caps_->clearToEol);
      std::fill(&known_.cells[offset + column], &known_.cells[offset + ScreenColumns], Code(want));
    } else {
      SendCap(caps_->eraseChars, count);
    }
    return;
  }
  Send(shape.bytes, shape.length);
  if (repeated) {
    char bytes[CapBytesMax];
    Send(bytes, static_cast<std::size_t>(runs_.Repeat(count, bytes)));
  } else {
    for (int i = 1; i < count; ++i) {
      Send(shape.bytes, shape.length);
    }
  }
  Advance(last);
}

// The bottom right cell of the terminal: a character there must not scroll.
void Painter::DrawCorner(const Shape& shape) {
  bool toggle = caps_->marginsOff != nullptr && caps_->marginsOn != nullptr;
  if (caps_->autoMargins && !toggle) {
    return;  // left as it is: the program has only a blank there
  }
  Reach(rows_ - 1, columns_ - 1, shape.rendition);
  if (caps_->autoMargins) {
    SendCap(caps_->marginsOff);
  }
  Send(shape.bytes, shape.length);
  if (caps_->autoMargins) {
    SendCap(caps_->marginsOn);
  }
  known_.cursor = CursorPlace{};
}

void Painter::PaintRow(const Screen& screen, const int* rows, int count, int index, Target cursor) {
  int row = rows[index];
  std::size_t offset = static_cast<std::size_t>(row) * ScreenColumns;
  bool cornerIsOurs = rows_ == VisibleRows() && columns_ == ScreenColumns && row == rows_ - 1;
  int limit = cornerIsOurs ? ScreenColumns - 1 : ScreenColumns;
  for (int column = 0; column < ScreenColumns; ++column) {
    Cell want = screen[offset + column];
    if (known_.cells[offset + column] == Code(want)) {
      continue;
    }
    if (column == limit) {
      known_.cells[offset + column] = Code(want);
      DrawCorner(palette_->ShapeOf(want));
      continue;
    }
    int end = column + 1;
    while (end < limit && screen[offset + end] == want) {
      ++end;
    }
    int last = end - 1;
    while (known_.cells[offset + last] == Code(want)) {
      --last;
    }
    Target next = NextTarget(screen, rows, count, index, last + 1, cursor);
    PaintRun(screen, row, column, last, end, next);
    column = last;
  }
}

void Painter::PaintRows(const Screen& screen, const int* rows, int count, Target cursor) {
  for (int index = 0; index < count; ++index) {
    PaintRow(screen, rows, count, index, cursor);
  }
}

void Painter::Paint(const Screen& screen, int cursorRow, int cursorColumn) {
  bool cursorShown = cursorRow >= 0 && cursorRow < VisibleRows() && cursorColumn >= 0 &&
                     cursorColumn < ScreenColumns;
  // A cursor that cannot be hidden waits as near as it gets to its place below the screen,
  // never in the middle of the text.
  Target cursor = cursorShown ? Target{cursorRow, cursorColumn}
                  : caps_->hideCursor == nullptr
                      ? Target{VisibleRows() - 1, std::clamp(cursorColumn, 0, ScreenColumns - 1)}
                      : Target{};
  if (!cursorShown) {
    SetCursorVisible(false);
  }
  if (!known_.any) {
    ClearAll(screen);
  }
  std::array<int, ScreenRows> rows{};
  int count = ChangedRows(screen, rows.data());
  // The cursor's row drawn last may leave the cursor where it belongs: that order is
  // painted aside first, and taken where it is shorter.
  auto at = std::find(rows.begin(), rows.begin() + count, cursor.row);
  bool reorder = cursor.row >= 0 && at < rows.begin() + count - 1;
  std::optional<Known> before;
  std::optional<Known> reordered;
  if (reorder) {
    before = known_;
    std::array<int, ScreenRows> cursorLast = rows;
    std::rotate(cursorLast.begin() + (at - rows.begin()),
                cursorLast.begin() + (at - rows.begin()) + 1, cursorLast.begin() + count);
    toTrial_ = true;
    trialLength_ = 0;
    PaintRows(screen, cursorLast.data(), count, cursor);
    MoveTo(cursor.row, cursor.column);
    toTrial_ = false;
    reordered = known_;
    known_ = *before;
  }
  std::uint64_t mark = out_->Mark();
  PaintRows(screen, rows.data(), count, cursor);
  if (cursor.row >= 0) {
    MoveTo(cursor.row, cursor.column);
  }
  if (reorder && trialLength_ <= trial_.size() && trialLength_ < out_->Mark() - mark &&
      out_->RewindTo(mark)) {
    out_->Put(trial_.data(), trialLength_);
    known_ = *reordered;
  }
  if (cursorShown) {
    SetCursorVisible(true);
  }
}

void Painter::ShowText(const char* const* lines, int count) {
  SetCursorVisible(false);
  SetRendition(Rendition{});
  SendCap(caps_->clearScreen);
  known_.cursor = CursorPlace{0, 0};
  for (int i = 0; i < count && i < rows_; ++i) {
    MoveTo(i, 0);
    std::size_t length = std::min(std::strlen(lines[i]), static_cast<std::size_t>(columns_));
    Send(lines[i], length);
    Advance(static_cast<int>(length) - 1);
  }
  known_.any = false;  // nothing of the screen buffer is on it
}

void Painter::Beep() { SendCap(caps_->ringBell); }

}  // namespace console
