#include "console/terminfo/output/cursor_moves.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

// Why each move is safe, as terminfo defines the capabilities and this program uses them:
// - cup, home, hpa, vpa are absolute; the session makes the scroll region the whole
//   screen first, so that origin mode, if left on, changes nothing.
// - cuf, cub, cuu, cud and their one-step forms stop at the screen's edges; a move never
//   asks to go beyond them. cub1 is BS, which does nothing in the first column, never
//   asked for there.
// - cud1 is LF on most terminals: with OPOST off the tty adds no CR, and LF scrolls only
//   from the last row, which no move goes below.
// - cuu1 and ri go one row up; ri scrolls only from the top row, which no move goes above.
// - cr takes the cursor to the first column.
// - No ht: the tab stops belong to the user, and this program never sets them.
// - Cells written again are cells known to be on the terminal, in the rendition it has,
//   so writing them changes nothing; they end before the cell moved to, never past the
//   last column, so no wrap can come of them.
namespace console {
namespace {

int Digits(int value) {
  int digits = 1;
  for (; value >= 10; value /= 10) {
    ++digits;
  }
  return digits;
}

// Cells written again cost a byte each at least; beyond a few, a counted move is shorter.
constexpr int RedrawCellsMax = 4;

constexpr MoveStep Step(MoveCap cap, int times = 1, int first = 0, int second = 0) {
  return MoveStep{cap, static_cast<std::int16_t>(times), static_cast<std::int16_t>(first),
                  static_cast<std::int16_t>(second)};
}

constexpr int None = -1;

// A move that cannot be made: longer than any.
Move Impossible() {
  Move move;
  move.length = None;
  return move;
}

bool Possible(const Move& move) { return move.length >= 0; }

// One step; impossible where the terminal lacks it.
Move Single(int length, MoveStep step) {
  if (length < 0) {
    return Impossible();
  }
  Move move;
  move.steps[0] = step;
  move.count = 1;
  move.length = length;
  return move;
}

Move Then(const Move& first, const Move& second) {
  if (!Possible(first) || !Possible(second)) {
    return Impossible();
  }
  Move move = first;
  for (int i = 0; i < second.count; ++i) {
    move.steps[static_cast<std::size_t>(move.count++)] = second.steps[static_cast<std::size_t>(i)];
  }
  move.length += second.length;
  return move;
}

void KeepShorter(Move& best, const Move& other) {
  if (Possible(other) && (!Possible(best) || other.length < best.length)) {
    best = other;
  }
}

}  // namespace

void CursorMoves::Price() {
  priced_ = true;
  // Moves mostly print their parameters as plain decimal numbers ("\E[%i%p1%d;%p2%dH"):
  // their length then follows from the digits, and only the move taken is expanded.
  for (int i = 0; i < MoveCapCount; ++i) {
    CapShape& shape = shapes_[static_cast<std::size_t>(i)];
    const char* text = String(static_cast<MoveCap>(i));
    shape.missing = text == nullptr;
    shape.decimal = !shape.missing;
    int stack[2] = {};
    int depth = 0;
    for (const char* p = text; shape.decimal && *p != '\0'; ++p) {
      if (p[0] == '$' && p[1] == '<') {
        const char* end = std::strchr(p, '>');
        shape.decimal = end != nullptr;
        p = end != nullptr ? end : p;
      } else if (p[0] != '%') {
        ++shape.fixed;
      } else if (p[1] == '%') {
        ++shape.fixed;
        ++p;
      } else if (p[1] == 'i') {
        shape.increment = 1;
        ++p;
      } else if (p[1] == 'p' && (p[2] == '1' || p[2] == '2') && depth < 2) {
        stack[depth++] = p[2] - '1';
        p += 2;
      } else if (p[1] == 'd' && depth > 0) {
        ++shape.prints[static_cast<std::size_t>(stack[--depth])];
        ++p;
      } else {
        shape.decimal = false;
      }
    }
  }
}

const char* CursorMoves::String(MoveCap cap) const {
  switch (cap) {
    case MoveCap::Address:
      return caps_->address;
    case MoveCap::Home:
      return caps_->home;
    case MoveCap::ColumnAddress:
      return caps_->columnAddress;
    case MoveCap::RowAddress:
      return caps_->rowAddress;
    case MoveCap::Left:
      return caps_->left;
    case MoveCap::Right:
      return caps_->right;
    case MoveCap::Up:
      return caps_->up;
    case MoveCap::Down:
      return caps_->down;
    case MoveCap::Left1:
      return caps_->left1;
    case MoveCap::Right1:
      return caps_->right1;
    case MoveCap::Up1:
      return caps_->up1;
    case MoveCap::Down1:
      return caps_->down1;
    case MoveCap::ReverseIndex:
      return caps_->reverseIndex;
    case MoveCap::Return:
      return caps_->carriageReturn;
    case MoveCap::Redraw:
      break;
  }
  return nullptr;
}

int CursorMoves::Length(MoveCap cap, int first, int second) const {
  const CapShape& shape = shapes_[static_cast<std::size_t>(cap)];
  if (shape.missing) {
    return None;
  }
  if (shape.decimal) {
    return shape.fixed + shape.prints[0] * Digits(first + shape.increment) +
           shape.prints[1] * Digits(second + shape.increment);
  }
  char bytes[CapBytesMax];
  std::size_t length = ExpandCap(String(cap), bytes, sizeof bytes, first, second);
  return length == 0 ? None : static_cast<int>(length);
}

// The row alone: its address, counted, or in single steps.
Move CursorMoves::Vertical(int fromRow, int toRow) const {
  if (fromRow == toRow) {
    return Move{};
  }
  int rows = std::abs(toRow - fromRow);
  bool down = toRow > fromRow;
  Move best = Single(Length(MoveCap::RowAddress, toRow), Step(MoveCap::RowAddress, 1, toRow));
  MoveCap counted = down ? MoveCap::Down : MoveCap::Up;
  KeepShorter(best, Single(Length(counted, rows), Step(counted, 1, rows)));
  for (MoveCap one : {down ? MoveCap::Down1 : MoveCap::Up1, MoveCap::ReverseIndex}) {
    int length = Length(one);
    if ((one != MoveCap::ReverseIndex || !down) && length > 0 && length * rows < MoveBytesMax) {
      KeepShorter(best, Single(length * rows, Step(one, rows)));
    }
  }
  return best;
}

// The column alone, on row: its address, counted, single steps, from the first column
// after a CR, or the cells in between written again where that could beat bound.
Move CursorMoves::Along(int row, int from, int to, const ShownCells& cells, int bound) const {
  if (from == to) {
    return Move{};
  }
  Move best = Single(Length(MoveCap::ColumnAddress, to), Step(MoveCap::ColumnAddress, 1, to));
  auto relative = [&](int start) {
    int distance = std::abs(to - start);
    bool right = to > start;
    MoveCap counted = right ? MoveCap::Right : MoveCap::Left;
    Move way = Single(Length(counted, distance), Step(counted, 1, distance));
    MoveCap one = right ? MoveCap::Right1 : MoveCap::Left1;
    int length = Length(one);
    if (length > 0 && length * distance < MoveBytesMax) {
      KeepShorter(way, Single(length * distance, Step(one, distance)));
    }
    int shortest = Possible(way) && way.length < bound ? way.length : bound;
    if (right && distance <= RedrawCellsMax && distance < shortest) {
      char bytes[MoveBytesMax];
      KeepShorter(way, Single(cells.Redraw(row, start, to, bytes, MoveBytesMax),
                              Step(MoveCap::Redraw, distance, row, start)));
    }
    return way;
  };
  KeepShorter(best, relative(from));
  if (to < from) {  // rightwards, from the first column is the longer way
    Move back = Single(Length(MoveCap::Return), Step(MoveCap::Return));
    KeepShorter(best, to == 0 ? back : Then(back, relative(0)));
  }
  return best;
}

Move CursorMoves::Plan(CursorPlace from, int toRow, int toColumn, const ShownCells& cells) {
  if (!priced_) {
    Price();
  }
  if (from.row == toRow && from.column == toColumn) {
    return Move{};
  }
  if (from.row == toRow && toColumn == from.column + 1) {
    // The next cell, written again in one byte: no move is shorter.
    char byte[MoveBytesMax];
    if (cells.Redraw(toRow, from.column, toColumn, byte, MoveBytesMax) == 1) {
      return Single(1, Step(MoveCap::Redraw, 1, toRow, from.column));
    }
  }
  Move best =
      Single(Length(MoveCap::Address, toRow, toColumn), Step(MoveCap::Address, 1, toRow, toColumn));
  if (toRow == 0 && toColumn == 0) {
    KeepShorter(best, Single(Length(MoveCap::Home), Step(MoveCap::Home)));
  }
  if (from.row < 0) {
    return best;  // cup is there: the terminal was checked for it
  }
  Move vertical = Vertical(from.row, toRow);
  if (!Possible(vertical)) {
    return best;
  }
  int bound = best.length - vertical.length;
  // Along the row and then up or down, or the other way round: cells written again on
  // the way are those of the row the cursor is on at the time.
  KeepShorter(best, Then(Along(from.row, from.column, toColumn, cells, bound), vertical));
  if (toRow != from.row) {
    KeepShorter(best, Then(vertical, Along(toRow, from.column, toColumn, cells, bound)));
  }
  return best;
}

int CursorMoves::Write(const Move& move, const ShownCells& cells, char* out) const {
  int length = 0;
  for (int i = 0; i < move.count; ++i) {
    const MoveStep& step = move.steps[static_cast<std::size_t>(i)];
    if (step.cap == MoveCap::Redraw) {
      int drawn = cells.Redraw(step.first, step.second, step.second + step.times, out + length,
                               MoveBytesMax - length);
      length += drawn > 0 ? drawn : 0;
      continue;
    }
    for (int time = 0; time < step.times; ++time) {
      length += static_cast<int>(ExpandCap(String(step.cap), out + length,
                                           static_cast<std::size_t>(MoveBytesMax - length),
                                           step.first, step.second));
    }
  }
  return length;
}

}  // namespace console
