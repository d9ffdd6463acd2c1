#include "console/terminfo/output/painter.h"

#include <algorithm>
#include <cstring>

#include "console/terminfo/output/rendition_change.h"

// The capabilities the painter uses beyond moves (cursor_moves) and runs (run_caps), and
// why each is safe:
// - clear homes the cursor and erases the screen, in the current background where the
//   terminal has bce: the rendition is set before it, and only cells that erasing gives
//   are taken as drawn by it.
// - civis and cnorm only hide and show the cursor.
// - sgr0, setaf, setab, bold, rev and blink (rendition_change) set the rendition as the
//   description spells them; nothing is taken as set until they are sent.
// - smacs and rmacs (through the rendition) switch the set of line-drawing characters;
//   the session makes the terminal's own set the usual one at start.
// - rmam and smam, smir and rmir, ich1 and ich serve the bottom right cell alone
//   (painter_corner.cpp).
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

// The screen's last cell is the terminal's last cell.
bool Painter::CornerIsOurs() const { return rows_ <= ScreenRows && columns_ == ScreenColumns; }

Shape Painter::ShapeAt(int row, int column) const {
  std::uint32_t code = known_.cells[(static_cast<std::size_t>(row) * ScreenColumns) + column];
  return palette_->ShapeOf(
      Cell{static_cast<std::uint8_t>(code & 0xFF), static_cast<Attr>((code >> 8) & 0xFF)});
}

void Painter::Send(const char* bytes, std::size_t length) {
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
  return moves_.Plan(from, to.row, to.column, Shown(*this, pen)).length;
}

void Painter::WriteMove(const Move& move, int row, int column) {
  char bytes[MoveBytesMax];
  Send(bytes, static_cast<std::size_t>(moves_.Write(move, Shown(*this, known_.rendition), bytes)));
  known_.cursor = CursorPlace{row, column};
}

void Painter::MoveTo(int row, int column) {
  WriteMove(moves_.Plan(known_.cursor, row, column, Shown(*this, known_.rendition)), row, column);
}

// The cursor to the cell and the rendition set; the rendition first where the move then
// writes cells again in it.
void Painter::Reach(int row, int column, const Rendition& rendition) {
  if (known_.cursor == CursorPlace{row, column} && known_.rendition == rendition) {
    return;  // as text goes on
  }
  Move before = moves_.Plan(known_.cursor, row, column, Shown(*this, known_.rendition));
  if (known_.rendition != rendition) {
    std::optional<Rendition> next = rendition;
    Move after = moves_.Plan(known_.cursor, row, column, Shown(*this, next));
    if (after.length < before.length) {
      SetRendition(rendition);
      WriteMove(after, row, column);
      return;
    }
  }
  WriteMove(before, row, column);
  SetRendition(rendition);
}

// After a character in column: in the terminal's last column the cursor may wait for a
// wrap or have wrapped already, and terminals differ in what a move does then.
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
    counts[screen[i].attr] += screen[i].ch == ' ' ? 1 : 0;
  }
  Cell blank{' ',
             static_cast<Attr>(std::max_element(counts.begin(), counts.end()) - counts.begin())};
  Shape shape = palette_->ShapeOf(blank);
  SetRendition(Erasable(shape) ? shape.rendition : Rendition{});
  SendCap(caps_->clearScreen);
  known_.cursor = CursorPlace{0, 0};
  const Rendition cleared = *known_.rendition;
  auto shown = [&](Cell cell) {
    Shape drawn = palette_->ShapeOf(cell);
    return Erasable(drawn) && drawn.rendition == cleared ? Code(cell) : Unknown;
  };
  // Each attribute that has blanks is looked at once. Only these bytes can show as a
  // blank that erasing gives (0xFF as ASCII's blank).
  std::array<std::uint32_t, 256> blanks{};
  for (int attr = 0; attr < 256; ++attr) {
    blanks[attr] = counts[attr] > 0 ? shown(Cell{' ', static_cast<Attr>(attr)}) : Unknown;
  }
  for (int i = 0; i < cells; ++i) {
    Cell cell = screen[i];
    known_.cells[static_cast<std::size_t>(i)] = cell.ch == ' ' ? blanks[cell.attr]
                                                : cell.ch == 0 || cell.ch == 0xFF ? shown(cell)
                                                                                  : Unknown;
  }
  known_.any = true;
}

// The first cell from `from` on, in screen order and in the rows compared, that the
// terminal does not show as the screen has it; the number of visible cells where there
// is none.
int Painter::NextChange(const Screen& screen, int from) const {
  int cells = VisibleRows() * ScreenColumns;
  for (int at = from; at < cells;) {
    int rowEnd = (at / ScreenColumns + 1) * ScreenColumns;
    if ((compared_ >> (at / ScreenColumns) & 1U) != 0) {
      for (; at < rowEnd; ++at) {
        if (known_.cells[static_cast<std::size_t>(at)] != Code(screen[at])) {
          return at;
        }
      }
    }
    at = rowEnd;
  }
  return cells;
}

// count cells from column, each the shape: written one by one, or repeated where the
// terminal repeats a character that is one byte on the wire and that is shorter.
void Painter::Write(const Shape& shape, int row, int column, int count) {
  Reach(row, column, shape.rendition);
  int repeat = caps_->repeatChar != nullptr && shape.length == 1 && count > 1
                   ? runs_.RepeatLength(count)
                   : -1;
  if (repeat > 0 && repeat < count) {
    char bytes[CapBytesMax];
    Send(bytes, static_cast<std::size_t>(runs_.Repeat(shape.bytes[0], count, bytes)));
  } else {
    for (int i = 0; i < count; ++i) {
      Send(shape.bytes, shape.length);
    }
  }
  Advance(column + count - 1);
}

// Changed cells from at, each unlike the next, in one rendition: written on as text, up
// to the first that is not, or to end. Gives the next change.
int Painter::PaintText(const Screen& screen, int at, int end) {
  Shape shape = palette_->ShapeOf(screen[at]);
  Reach(at / ScreenColumns, at % ScreenColumns, shape.rendition);
  const Rendition rendition = shape.rendition;
  int next = at;
  do {
    Send(shape.bytes, shape.length);
    known_.cells[static_cast<std::size_t>(next)] = Code(screen[next]);
    ++next;
    if (next + 1 >= end || screen[next] == screen[next + 1] ||
        known_.cells[static_cast<std::size_t>(next)] == Code(screen[next])) {
      break;
    }
    shape = palette_->ShapeOf(screen[next]);
  } while (shape.rendition == rendition);
  Advance((next - 1) % ScreenColumns);
  return NextChange(screen, next);
}

// Cells [column, end) of row want the same; those up to last, the last that changed, are
// drawn: written (or repeated) or erased, whichever costs less with the move to the next
// cell to draw.
void Painter::PaintRun(const Screen& screen, int row, int column, int last, int end, Target next) {
  std::size_t offset = static_cast<std::size_t>(row) * ScreenColumns;
  Cell want = screen[offset + column];
  int count = last - column + 1;
  Shape shape = palette_->ShapeOf(want);
  bool corner = CornerIsOurs() && row == rows_ - 1 && last == columns_ - 1;
  std::fill_n(&known_.cells[offset + column], count, Code(want));

  int erased = -1;
  bool toLineEnd = false;
  if (Erasable(shape)) {
    erased = caps_->eraseChars != nullptr ? runs_.EraseLength(count) : -1;
    int line = end == ScreenColumns && columns_ == ScreenColumns ? runs_.LineEraseLength() : -1;
    toLineEnd = line >= 0 && (erased < 0 || line < erased);
    erased = toLineEnd ? line : erased;
  }
  if (erased >= 0) {
    // Erasing leaves the cursor where it is, writing moves it on: the moves to the next
    // cell differ. Erasing never scrolls, so it is taken for the last cell.
    int repeat = shape.length == 1 && caps_->repeatChar != nullptr && count > 1
                     ? runs_.RepeatLength(count)
                     : -1;
    int written = repeat > 0 && repeat < count ? repeat : count;
    CursorPlace afterWriting{row, column + count};
    if (afterWriting.column >= columns_) {
      afterWriting = CursorPlace{};
    }
    CursorPlace here{row, column};
    if (corner || erased + MoveCost(here, next, shape.rendition) <
                      written + MoveCost(afterWriting, next, shape.rendition)) {
      Reach(row, column, shape.rendition);
      if (toLineEnd) {
        SendCap(caps_->clearToEol);
        std::fill(&known_.cells[offset + column], &known_.cells[offset + ScreenColumns],
                  Code(want));
      } else {
        SendCap(caps_->eraseChars, count);
      }
      return;
    }
  }
  if (count > (corner ? 1 : 0)) {
    Write(shape, row, column, corner ? count - 1 : count);
  }
  if (corner) {
    DrawCorner(shape, row);
  }
}

void Painter::Paint(const Screen& screen, RowMarks changed, int cursorRow, int cursorColumn) {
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
  compared_ = known_.any ? changed : AllRows;
  if (!known_.any) {
    ClearAll(screen);
  }
  int cells = VisibleRows() * ScreenColumns;
  for (int at = NextChange(screen, 0); at < cells;) {
    int row = at / ScreenColumns;
    int column = at % ScreenColumns;
    std::size_t offset = static_cast<std::size_t>(row) * ScreenColumns;
    Cell want = screen[at];
    int lineEnd = CornerIsOurs() && row == rows_ - 1 ? ScreenColumns - 1 : ScreenColumns;
    if (column + 1 < lineEnd && screen[at + 1] != want) {
      at = PaintText(screen, at, static_cast<int>(offset) + lineEnd);
      continue;
    }
    int end = column + 1;
    while (end < ScreenColumns && screen[offset + end] == want) {
      ++end;
    }
    int last = end - 1;
    while (known_.cells[offset + last] == Code(want)) {
      --last;
    }
    int next = NextChange(screen, static_cast<int>(offset) + last + 1);
    Target target = next < cells ? Target{next / ScreenColumns, next % ScreenColumns} : cursor;
    PaintRun(screen, row, column, last, end, target);
    at = next;
  }
  if (cursor.row >= 0) {
    MoveTo(cursor.row, cursor.column);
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
