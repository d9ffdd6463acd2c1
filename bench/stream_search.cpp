#include "bench/stream_search.h"

#include <algorithm>
#include <cstring>

#include "console/terminfo/input/utf8_step.h"

namespace bench::model {
namespace {

// The wanted cells, for moves that write cells again: on every path the model takes, the
// cells a move passes are drawn already or never changed.
class WantedCells final : public console::ShownCells {
 public:
  WantedCells(const Wanted& wanted, const Pen& pen) : wanted_(&wanted), pen_(pen) {}
  int Redraw(int row, int from, int to, char* out, int capacity) const override {
    int length = 0;
    for (int column = from; column < to; ++column) {
      std::size_t at = Index(row, column);
      if (!wanted_->Shows(pen_, at)) {
        return -1;
      }
      const CellView& cell = wanted_->screen.cells[at];
      if (length + static_cast<int>(console::Utf8BytesMax) > capacity) {
        return -1;
      }
      length += static_cast<int>(console::EncodeUtf8(cell.ch, out + length));
    }
    return length;
  }

 private:
  [[nodiscard]] std::size_t Index(int row, int column) const {
    return (static_cast<std::size_t>(row) * wanted_->screen.columns) + column;
  }
  const Wanted* wanted_;
  Pen pen_;
};

// A run of n cells is worth ending only where more cells would cost more or the run
// cannot go on: its last cell, before a cell left alone, or before the count grows a
// digit.
bool RunEnd(const std::vector<long>& lengths, const std::vector<int>& index, int at, int cells,
            int longest) {
  return cells == longest || index[static_cast<std::size_t>(at) + cells] < 0 ||
         lengths[static_cast<std::size_t>(cells) + 1] > lengths[static_cast<std::size_t>(cells)];
}

}  // namespace

console::Move StreamSearch::Plan(const Cursor& from, int row, int column, const Pen& pen) {
  Cursor start = from.wrap ? Cursor{} : from;
  return moves_.Plan(console::CursorPlace{start.row, start.column}, row, column,
                     WantedCells(wanted_, pen));
}

std::string StreamSearch::MoveBytes(const Cursor& from, int row, int column, const Pen& pen) {
  char bytes[console::MoveBytesMax];
  int length = moves_.Write(Plan(from, row, column, pen), WantedCells(wanted_, pen), bytes);
  return {bytes, static_cast<std::size_t>(length)};
}

void StreamSearch::Expand(int index, const State& state, long cost) {
  const int at = order_[static_cast<std::size_t>(index)];
  const auto cellAt = static_cast<std::size_t>(at);
  const int columns = screen_.columns;
  const int row = at / columns;
  const int column = at % columns;
  const CellView& cell = Cell(at);
  Pen pens[3] = {wanted_.pens[cellAt], state.pen, state.pen};
  int penCount = 1;
  if (wanted_.blank[cellAt]) {
    if (wanted_.Shows(state.pen, cellAt) && state.pen != pens[0]) {
      pens[penCount++] = state.pen;
    }
    Pen background{state.pen.fg, wanted_.shown[cellAt], state.pen.bold, false};
    if (wanted_.shown[cellAt] != DefaultForegroundShown && background != pens[0] &&
        background != state.pen) {
      pens[penCount++] = background;
    }
  }
  bool wrapsHere = state.cursor.wrap && state.cursor.row + 1 == row && column == 0;
  char glyph[console::Utf8BytesMax];
  auto glyphLength = static_cast<long>(console::EncodeUtf8(cell.ch, glyph));
  // The longest runs from here: of the same character, and of blanks erasing gives.
  for (int p = 0; p < penCount; ++p) {
    const Pen& pen = pens[p];
    long sgr = state.pen == pen ? 0 : static_cast<long>(Sgr(state.pen, pen).size());
    int moveBefore = Plan(state.cursor, row, column, state.pen).length;
    int moveAfter = pen == state.pen ? moveBefore : Plan(state.cursor, row, column, pen).length;
    bool sgrFirst = moveAfter < moveBefore;
    long reach = cost + sgr + std::min(moveBefore, moveAfter);
    auto after = [&](int cells) {
      int end = column + cells;
      return end == columns ? Cursor{row, columns - 1, true} : Cursor{row, end, false};
    };
    // Written: one cell, or a run of the same character repeated.
    long write = (wrapsHere ? cost + sgr : reach) + glyphLength;
    Offer(static_cast<std::size_t>(index) + 1, State{after(1), pen},
          Step{write, index, state, pen, sgrFirst, !wrapsHere, Act::Write, 1});
    // rep prints one byte: a glyph of several is never repeated.
    int repeats = 1;
    while (glyphLength == 1 && column + repeats < columns && Cell(at + repeats).ch == cell.ch &&
           wanted_.Shows(pen, cellAt + static_cast<std::size_t>(repeats))) {
      ++repeats;
    }
    for (int cells = 2; cells <= repeats; ++cells) {
      int last = index_[cellAt + static_cast<std::size_t>(cells) - 1];
      if (last < 0 || !RunEnd(Runs().repeat, index_, at, cells, repeats)) {
        continue;
      }
      long repeat = write + Runs().repeat[static_cast<std::size_t>(cells)];
      Offer(static_cast<std::size_t>(last) + 1, State{after(cells), pen},
            Step{repeat, index, state, pen, sgrFirst, !wrapsHere, Act::Repeat, cells});
    }
    // Erased: cells from here, or the rest of the line.
    int erasable = 0;
    while (column + erasable < columns &&
           wanted_.Erases(pen, cellAt + static_cast<std::size_t>(erasable))) {
      ++erasable;
    }
    int lastNeeded = -1;
    for (int cells = 1; cells <= erasable; ++cells) {
      int last = index_[cellAt + static_cast<std::size_t>(cells) - 1];
      if (last < 0) {
        continue;
      }
      lastNeeded = last;
      if (!RunEnd(Runs().erase, index_, at, cells, erasable)) {
        continue;
      }
      long erase = reach + Runs().erase[static_cast<std::size_t>(cells)];
      Offer(static_cast<std::size_t>(last) + 1, State{Cursor{row, column}, pen},
            Step{erase, index, state, pen, sgrFirst, true, Act::Erase, cells});
    }
    if (lastNeeded >= 0 && column + erasable == columns) {
      long erase = reach + Runs().line;
      Offer(static_cast<std::size_t>(lastNeeded) + 1, State{Cursor{row, column}, pen},
            Step{erase, index, state, pen, sgrFirst, true, Act::EraseLine, columns - column});
    }
  }
}

std::string StreamSearch::Finish(const State& state, bool cursorWasVisible) {
  std::string bytes;
  if (screen_.cursorVisible) {
    bytes += MoveBytes(state.cursor, screen_.cursorRow - 1, screen_.cursorColumn - 1, state.pen);
  }
  if (screen_.cursorVisible != cursorWasVisible) {
    bytes += Cap(screen_.cursorVisible ? Caps().showCursor : Caps().hideCursor);
  }
  return bytes;
}

std::string StreamSearch::Emit(int index, const State& state, const Step& step) {
  const int at = order_[static_cast<std::size_t>(index)];
  const int row = at / screen_.columns;
  const int column = at % screen_.columns;
  std::string sgr = state.pen == step.pen ? "" : Sgr(state.pen, step.pen);
  std::string bytes;
  if (!step.moved) {
    bytes = sgr;
  } else if (step.sgrFirst) {
    bytes = sgr + MoveBytes(state.cursor, row, column, step.pen);
  } else {
    bytes = MoveBytes(state.cursor, row, column, state.pen) + sgr;
  }
  std::string glyph = e2e::Utf8(Cell(at).ch);
  switch (step.act) {
    case Act::Write:
      return bytes + glyph;
    case Act::Repeat:
      return bytes + glyph + Cap(Caps().repeatChar, 'x', step.cells).substr(1);
    case Act::Erase:
      return bytes + Cap(Caps().eraseChars, step.cells);
    case Act::EraseLine:
      return bytes + Cap(Caps().clearToEol);
  }
  return bytes;
}

std::optional<std::string> StreamSearch::Run(bool cursorWasVisible, long bound) {
  for (std::size_t index = 0; index < order_.size(); ++index) {
    // Every way on passes a state offered already, at most a line's cells ahead.
    long cheapest = LONG_MAX;
    for (std::size_t ahead = index; ahead < steps_.size() && ahead <= index + Jump(); ++ahead) {
      cheapest = std::min(cheapest, cheapest_[ahead]);
    }
    if (cheapest >= bound) {
      return std::nullopt;
    }
    // A state that costs more than the cheapest here plus a cup and a whole SGR to go
    // where it is can do nothing that one cannot.
    long anywhere =
        static_cast<long>(Cap(Caps().address, screen_.rows - 1, screen_.columns - 1).size());
    for (const auto& [state, step] : steps_[index]) {
      long reproduce = anywhere + static_cast<long>(Sgr(std::nullopt, state.pen).size());
      if (state.cursor.wrap || step.cost < cheapest_[index] + reproduce) {
        Expand(static_cast<int>(index), state, step.cost);
      }
    }
  }
  const std::map<State, Step>& ends = steps_[order_.size()];
  const State* best = nullptr;
  long bestCost = LONG_MAX;
  for (const auto& [state, step] : ends) {
    long cost = step.cost + static_cast<long>(Finish(state, cursorWasVisible).size());
    if (cost < bestCost) {
      bestCost = cost;
      best = &state;
    }
  }
  if (best == nullptr || bestCost >= bound) {
    return std::nullopt;
  }
  std::string tail = Finish(*best, cursorWasVisible);
  std::vector<std::string> pieces;
  State state = *best;
  for (std::size_t index = order_.size(); index > 0;) {
    const Step& step = steps_[index].at(state);
    if (step.fromIndex < 0) {
      break;
    }
    pieces.push_back(Emit(step.fromIndex, step.from, step));
    state = step.from;
    index = static_cast<std::size_t>(step.fromIndex);
  }
  // A full frame starts with the pen from sgr0 and the clear.
  std::string bytes = cleared_ ? Sgr(std::nullopt, state.pen) + Cap(Caps().clearScreen) : "";
  std::reverse(pieces.begin(), pieces.end());
  for (const std::string& piece : pieces) {
    bytes += piece;
  }
  return bytes + tail;
}

}  // namespace bench::model
