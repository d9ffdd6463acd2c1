#include "console/terminfo/output/cursor_moves.h"

#include <cstddef>
#include <cstring>

namespace console {
namespace {

int Digits(int value) {
  int digits = 1;
  for (; value >= 10; value /= 10) {
    ++digits;
  }
  return digits;
}
// Cells written again cost at least a byte each; beyond a few, a counted move is shorter.
constexpr int RedrawCellsMax = 8;

constexpr MoveStep Step(MoveCap cap, int times = 1, int first = 0, int second = 0) {
  return MoveStep{cap, static_cast<std::int16_t>(times), static_cast<std::int16_t>(first),
                  static_cast<std::int16_t>(second)};
}

}  // namespace

// A candidate; failed where the terminal lacks one of its capabilities.
struct CursorMoves::Way {
  Move move;
  bool failed = false;

  void Add(int length, MoveStep step) {
    if (length < 0 || failed || move.count == static_cast<int>(move.steps.size())) {
      failed = true;
      return;
    }
    move.steps[static_cast<std::size_t>(move.count++)] = step;
    move.length += length;
  }
  void Add(const Way& other) {
    failed = failed || other.failed;
    for (int i = 0; i < other.move.count && !failed; ++i) {
      Add(0, other.move.steps[static_cast<std::size_t>(i)]);
    }
    move.length += other.move.length;
  }
  // Keeps the shorter of the two.
  void Offer(const Way& other) {
    if (!other.failed && (failed || other.move.length < move.length)) {
      *this = other;
    }
  }
  static Way None() {
    Way way;
    way.failed = true;
    return way;
  }
};

const char* CursorMoves::String(MoveCap cap) const {
  switch (cap) {
    case MoveCap::Address:
      return caps_->address;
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
    case MoveCap::Home:
      return caps_->home;
    case MoveCap::Tab:
      return caps_->horizontalTab;
    case MoveCap::Redraw:
      break;
  }
  return nullptr;
}

// Moves mostly print their parameters as plain decimal numbers ("\E[%i%p1%d;%p2%dH"): then
// the length follows from the digits, and only the move taken is expanded.
const CursorMoves::CapShape& CursorMoves::ShapeOf(MoveCap cap) {
  CapShape& shape = shapes_[static_cast<std::size_t>(cap)];
  if (shape.known) {
    return shape;
  }
  shape.known = true;
  const char* text = String(cap);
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
  return shape;
}

int CursorMoves::Length(MoveCap cap, int first, int second) {
  const CapShape& shape = ShapeOf(cap);
  if (shape.missing) {
    return -1;
  }
  if (shape.decimal) {
    return shape.fixed + shape.prints[0] * Digits(first + shape.increment) +
           shape.prints[1] * Digits(second + shape.increment);
  }
  char bytes[CapBytesMax];
  std::size_t length = ExpandCap(String(cap), bytes, sizeof bytes, first, second);
  return length == 0 ? -1 : static_cast<int>(length);
}

CursorMoves::Way CursorMoves::Vertical(int fromRow, int toRow) {
  Way best = Way::None();
  int rows = toRow > fromRow ? toRow - fromRow : fromRow - toRow;
  if (rows == 0) {
    return Way{};
  }
  bool down = toRow > fromRow;
  Way counted;
  MoveCap countedCap = down ? MoveCap::Down : MoveCap::Up;
  counted.Add(Length(countedCap, rows), Step(countedCap, 1, rows));
  best.Offer(counted);
  for (MoveCap stepCap : {down ? MoveCap::Down1 : MoveCap::Up1, MoveCap::ReverseIndex}) {
    if (stepCap == MoveCap::ReverseIndex && down) {
      continue;
    }
    int length = Length(stepCap);
    if (length >= 0 && length * rows < MoveBytesMax) {
      Way steps;
      steps.Add(length * rows, Step(stepCap, rows));
      best.Offer(steps);
    }
  }
  Way address;
  address.Add(Length(MoveCap::RowAddress, toRow), Step(MoveCap::RowAddress, 1, toRow));
  best.Offer(address);
  return best;
}

// Right or left along a row from where the cursor is, without tabs. Cells written again
// cost a byte each at least: they are looked at only where that could beat bound.
CursorMoves::Way CursorMoves::Relative(int row, int from, int to, const ShownCells& cells,
                                       int bound) {
  if (from == to) {
    return Way{};
  }
  Way best = Way::None();
  bool right = to > from;
  int distance = right ? to - from : from - to;
  Way counted;
  MoveCap countedCap = right ? MoveCap::Right : MoveCap::Left;
  counted.Add(Length(countedCap, distance), Step(countedCap, 1, distance));
  best.Offer(counted);
  MoveCap stepCap = right ? MoveCap::Right1 : MoveCap::Left1;
  int stepLength = Length(stepCap);
  if (stepLength >= 0 && stepLength * distance < MoveBytesMax) {
    Way steps;
    steps.Add(stepLength * distance, Step(stepCap, distance));
    best.Offer(steps);
  }
  int shortest = best.failed || bound < best.move.length ? bound : best.move.length;
  if (right && distance <= RedrawCellsMax && distance < shortest) {
    char bytes[MoveBytesMax];
    Way redraw;
    redraw.Add(cells.Redraw(row, from, to, bytes, MoveBytesMax),
               Step(MoveCap::Redraw, distance, row, from));
    best.Offer(redraw);
  }
  return best;
}

CursorMoves::Way CursorMoves::Along(int row, int from, int to, const ShownCells& cells, int columns,
                                    int bound) {
  if (from == to) {
    return Way{};
  }
  Way best;
  best.Add(Length(MoveCap::ColumnAddress, to), Step(MoveCap::ColumnAddress, 1, to));
  auto below = [&] { return best.failed || bound < best.move.length ? bound : best.move.length; };
  best.Offer(Relative(row, from, to, cells, below()));
  Way fromStart;
  fromStart.Add(Length(MoveCap::Return), Step(MoveCap::Return));
  Way back = fromStart;
  back.Add(Relative(row, 0, to, cells, below() - fromStart.move.length));
  best.Offer(back);
  best.Offer(Tabbed(Way{}, row, from, to, cells, columns, below()));
  if (from != 0) {
    best.Offer(Tabbed(fromStart, row, 0, to, cells, columns, below()));
  }
  return best;
}

// After what prefix holds, from column start: tabs, then right or left; no more tabs
// than could beat bound.
CursorMoves::Way CursorMoves::Tabbed(const Way& prefix, int row, int start, int to,
                                     const ShownCells& cells, int columns, int bound) {
  Way best = Way::None();
  int tabLength = Length(MoveCap::Tab);
  int width = caps_->tabWidth;
  if (tabLength < 0 || width <= 0 || prefix.failed) {
    return best;
  }
  // Tab stops every width columns, the last one in the last column.
  int column = start;
  for (int count = 1; column < columns - 1; ++count) {
    int stop = (column / width + 1) * width;
    stop = stop < columns - 1 ? stop : columns - 1;
    int tabs = prefix.move.length + tabLength * count;
    if (stop > to + width || tabs >= bound || !cells.Blanks(row, column, stop)) {
      break;
    }
    column = stop;
    Way tabbed = prefix;
    tabbed.Add(tabLength * count, Step(MoveCap::Tab, count));
    tabbed.Add(Relative(row, column, to, cells, bound - tabs));
    best.Offer(tabbed);
  }
  return best;
}

Move CursorMoves::Plan(CursorPlace from, int toRow, int toColumn, const ShownCells& cells,
                       int columns) {
  if (from.row == toRow && from.column == toColumn) {
    return Move{};
  }
  Way best;
  best.Add(Length(MoveCap::Address, toRow, toColumn), Step(MoveCap::Address, 1, toRow, toColumn));
  if (toRow == 0 && toColumn == 0) {
    Way home;
    home.Add(Length(MoveCap::Home), Step(MoveCap::Home));
    best.Offer(home);
  }
  if (from.row >= 0) {
    Way vertical = Vertical(from.row, toRow);
    // Along the row left and then up or down, or the other way round: cells written
    // again on the way are those of the row the cursor is on.
    int bound = best.failed ? MoveBytesMax : best.move.length;
    Way first =
        Along(from.row, from.column, toColumn, cells, columns, bound - vertical.move.length);
    first.Add(vertical);
    best.Offer(first);
    if (toRow != from.row) {
      bound = best.failed ? MoveBytesMax : best.move.length;
      Way second = vertical;
      second.Add(Along(toRow, from.column, toColumn, cells, columns, bound - vertical.move.length));
      best.Offer(second);
    }
  }
  // No way at all cannot be: the terminal was checked for cup before.
  return best.failed ? Move{} : best.move;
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
