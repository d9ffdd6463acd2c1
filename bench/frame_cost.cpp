#include "bench/frame_cost.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "console/cursor_moves.h"
#include "console/rendition_change.h"
#include "console/terminfo.h"

namespace bench {
namespace {

using e2e::CellView;
using e2e::DefaultColor;

constexpr int DefaultForegroundShown = -100;
// What another order of the rows may save, as far as it has been seen.
constexpr long OrderGainMax = 16;
// Colours libvterm holds as direct colours are priced as the first indexed one.
constexpr int StandInColor = 16;

const console::TermCaps& Caps() {
  static const console::TermCaps caps = [] {
    console::TermCaps loaded{};
    int nowhere = open("/dev/null", O_WRONLY);
    const char* problem = nullptr;
    console::LoadTermCaps("xterm-256color", nowhere, loaded, problem);
    close(nowhere);
    return loaded;
  }();
  return caps;
}

std::string Cap(const char* cap, int first = 0, int second = 0) {
  char bytes[console::CapBytesMax];
  return {bytes, console::ExpandCap(cap, bytes, sizeof bytes, first, second)};
}

int Color(int color) { return color == e2e::RgbColor ? StandInColor : color; }

console::Rendition RenditionOf(const Pen& pen) {
  console::Rendition r;
  r.foreground = static_cast<std::int16_t>(Color(pen.fg));
  r.background = static_cast<std::int16_t>(Color(pen.bg));
  r.bold = pen.bold;
  r.reverse = pen.reverse;
  return r;
}

std::string Sgr(const std::optional<Pen>& from, const Pen& to) {
  std::optional<console::Rendition> known;
  if (from) {
    known = RenditionOf(*from);
  }
  char bytes[console::RenditionBytesMax];
  return {bytes, console::RenditionBytes(Caps(), known, RenditionOf(to), bytes)};
}

// The lengths of the run capabilities by count, expanded once.
struct RunLengths {
  std::vector<long> repeat;  // what follows the glyph
  std::vector<long> erase;
  long line;
};

const RunLengths& Runs() {
  static const RunLengths runs = [] {
    RunLengths lengths;
    for (int cells = 0; cells <= console::ScreenColumns * 4; ++cells) {
      lengths.repeat.push_back(static_cast<long>(Cap(Caps().repeatChar, 'x', cells).size()) - 1);
      lengths.erase.push_back(static_cast<long>(Cap(Caps().eraseChars, cells).size()));
    }
    lengths.line = static_cast<long>(Cap(Caps().clearToEol).size());
    return lengths;
  }();
  return runs;
}

bool Blank(const CellView& cell) { return cell.ch == U' '; }

int EncodeUtf8(char32_t ch, char* out) {
  auto c = static_cast<std::uint32_t>(ch);
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

int ShownBackground(const Pen& pen) {
  if (!pen.reverse) {
    return pen.bg;
  }
  return pen.fg == DefaultColor ? DefaultForegroundShown : pen.fg;
}

// The wanted cells with what the search asks of them most, worked out once.
struct Wanted {
  explicit Wanted(const Snapshot& screen) : screen(screen) {
    for (const CellView& cell : screen.cells) {
      pens.push_back(PenOf(cell));
      shown.push_back(ShownBackground(pens.back()));
      blank.push_back(Blank(cell));
    }
  }
  // Writing the cell's character with this pen shows it as it should be; a blank needs
  // only its background.
  [[nodiscard]] bool Shows(const Pen& pen, std::size_t at) const {
    return blank[at] ? ShownBackground(pen) == shown[at] : pen == pens[at];
  }
  // Erasing with this pen leaves the cell as it should be.
  [[nodiscard]] bool Erases(const Pen& pen, std::size_t at) const {
    return blank[at] && !pen.reverse && pen.bg == shown[at];
  }
  const Snapshot& screen;
  std::vector<Pen> pens;
  std::vector<int> shown;
  std::vector<bool> blank;
};

// The wanted cells, for moves that write cells again or tab over blanks: on every path
// the model takes, the cells a move passes are drawn already or never changed.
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
      if (length + 4 > capacity) {
        return -1;
      }
      length += EncodeUtf8(cell.ch, out + length);
    }
    return length;
  }
  bool Blanks(int row, int from, int to) const override {
    for (int column = from; column < to; ++column) {
      std::size_t at = Index(row, column);
      if (!wanted_->blank[at] || !wanted_->Shows(pen_, at)) {
        return false;
      }
    }
    return true;
  }

 private:
  [[nodiscard]] std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row * wanted_->screen.columns + column);
  }
  const Wanted* wanted_;
  Pen pen_;
};

// row < 0: nobody knows; wrap: after the line's last cell, a character goes on below.
struct Cursor {
  int row = -1;
  int column = 0;
  bool wrap = false;
  auto operator<=>(const Cursor&) const = default;
};

struct State {
  Cursor cursor;
  Pen pen;
  auto operator<=>(const State&) const = default;
};

enum class Act : std::uint8_t { Write, Repeat, Erase, EraseLine };

// How a state was reached: from which one, with which pen and what.
struct Step {
  long cost = LONG_MAX;
  int fromIndex = -1;
  State from;
  Pen pen;
  bool sgrFirst = false;
  bool moved = true;
  Act act = Act::Write;
  int cells = 1;
};

class Search {
 public:
  Search(const Wanted& wanted, std::vector<int> order)
      : wanted_(wanted),
        screen_(wanted.screen),
        order_(std::move(order)),
        index_(screen_.cells.size(), -1),
        steps_(order_.size() + 1),
        cheapest_(order_.size() + 1, LONG_MAX) {
    for (std::size_t i = 0; i < order_.size(); ++i) {
      index_[static_cast<std::size_t>(order_[i])] = static_cast<int>(i);
    }
  }

  // A terminal as before, or one that the pen from sgr0 and a clear start.
  void Start(const State& state) { Offer(0, state, Begin(0)); }
  void StartCleared(const Pen& pen) {
    cleared_ = true;
    std::string start = Sgr(std::nullopt, pen) + Cap(Caps().clearScreen);
    Offer(0, State{Cursor{0, 0}, pen}, Begin(static_cast<long>(start.size())));
  }

  // The cheapest way through every cell, then to the wanted cursor: the stream; none
  // where every way costs more than bound.
  std::optional<std::string> Run(bool cursorWasVisible, long bound);

 private:
  [[nodiscard]] std::size_t Jump() const { return static_cast<std::size_t>(screen_.columns) + 1; }
  static Step Begin(long cost) {
    Step step;
    step.cost = cost;
    return step;
  }
  void Offer(std::size_t index, const State& state, const Step& step) {
    cheapest_[index] = std::min(cheapest_[index], step.cost);
    Step& best = steps_[index][state];
    if (step.cost < best.cost) {
      best = step;
    }
  }
  [[nodiscard]] const CellView& Cell(int at) const {
    return screen_.cells[static_cast<std::size_t>(at)];
  }
  console::Move Plan(const Cursor& from, int row, int column, const Pen& pen) {
    Cursor start = from.wrap ? Cursor{} : from;
    return moves_.Plan(console::CursorPlace{start.row, start.column}, row, column,
                       WantedCells(wanted_, pen), screen_.columns);
  }
  std::string MoveBytes(const Cursor& from, int row, int column, const Pen& pen) {
    char bytes[console::MoveBytesMax];
    int length = moves_.Write(Plan(from, row, column, pen), WantedCells(wanted_, pen), bytes);
    return {bytes, static_cast<std::size_t>(length)};
  }
  void Expand(int index, const State& state, long cost);
  [[nodiscard]] std::string Finish(const State& state, bool cursorWasVisible);
  std::string Emit(int index, const State& state, const Step& step);

  const Wanted& wanted_;
  const Snapshot& screen_;
  std::vector<int> order_;
  std::vector<int> index_;  // each cell's place in order_, -1 for those left alone
  std::vector<std::map<State, Step>> steps_;
  std::vector<long> cheapest_;  // of each index's states
  console::CursorMoves moves_{Caps()};
  bool cleared_ = false;
};

// A run of n cells is worth ending only where more cells would cost more or the run
// cannot go on: its last cell, before a cell left alone, or before the count grows a
// digit.
bool RunEnd(const std::vector<long>& lengths, const std::vector<int>& index, int at, int cells,
            int longest) {
  return cells == longest || index[static_cast<std::size_t>(at + cells)] < 0 ||
         lengths[static_cast<std::size_t>(cells) + 1] > lengths[static_cast<std::size_t>(cells)];
}

void Search::Expand(int index, const State& state, long cost) {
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
  char glyph[4];
  long glyphLength = EncodeUtf8(cell.ch, glyph);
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
    int repeats = 1;
    while (column + repeats < columns && Cell(at + repeats).ch == cell.ch &&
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

std::string Search::Finish(const State& state, bool cursorWasVisible) {
  std::string bytes;
  if (screen_.cursorVisible) {
    bytes += MoveBytes(state.cursor, screen_.cursorRow - 1, screen_.cursorColumn - 1, state.pen);
  }
  if (screen_.cursorVisible != cursorWasVisible) {
    bytes += Cap(screen_.cursorVisible ? Caps().showCursor : Caps().hideCursor);
  }
  return bytes;
}

std::string Search::Emit(int index, const State& state, const Step& step) {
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

std::optional<std::string> Search::Run(bool cursorWasVisible, long bound) {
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
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
    bytes += *piece;
  }
  return bytes + tail;
}

// The changed cells row by row: the rows in their order, with the cursor's row last, or
// with two neighbouring rows swapped.
std::vector<std::vector<int>> Orders(const Snapshot& wanted, const std::vector<bool>& changed) {
  std::vector<int> rows;
  for (int row = 0; row < wanted.rows; ++row) {
    for (int column = 0; column < wanted.columns; ++column) {
      if (changed[static_cast<std::size_t>(row * wanted.columns + column)]) {
        rows.push_back(row);
        break;
      }
    }
  }
  auto cells = [&](const std::vector<int>& rowOrder) {
    std::vector<int> order;
    for (int row : rowOrder) {
      for (int column = 0; column < wanted.columns; ++column) {
        if (changed[static_cast<std::size_t>(row * wanted.columns + column)]) {
          order.push_back(row * wanted.columns + column);
        }
      }
    }
    return order;
  };
  std::vector<std::vector<int>> orders{cells(rows)};
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    if (rows[i] + 1 == rows[i + 1]) {
      std::vector<int> swapped = rows;
      std::swap(swapped[i], swapped[i + 1]);
      orders.push_back(cells(swapped));
    }
  }
  auto cursorRow = std::find(rows.begin(), rows.end(), wanted.cursorRow - 1);
  if (wanted.cursorVisible && cursorRow != rows.end() && cursorRow + 1 != rows.end()) {
    std::rotate(cursorRow, cursorRow + 1, rows.end());
    orders.push_back(cells(rows));
  }
  return orders;
}

// Keeps the shorter stream.
void Keep(std::optional<std::string>& best, std::optional<std::string> stream) {
  if (stream && (!best || stream->size() < best->size())) {
    best = std::move(stream);
  }
}

long Bound(const std::optional<std::string>& best) {
  return best ? static_cast<long>(best->size()) : LONG_MAX;
}

}  // namespace

std::string StartModes() { return Cap(Caps().enterScreen) + Cap(Caps().keypadOn); }

std::string BestFullFrame(const Snapshot& screen) {
  // The clear's background, and the pens that can give it; the background that leaves
  // the fewest cells to draw first, so that the others end early.
  std::map<int, int> backgrounds{{DefaultColor, 0}};
  std::set<Pen> foregrounds{Pen{}};
  for (const CellView& cell : screen.cells) {
    if (Blank(cell)) {
      ++backgrounds[ShownBackground(PenOf(cell))];
    } else {
      foregrounds.insert(Pen{cell.fg, DefaultColor, cell.bold, false});
    }
  }
  backgrounds.erase(DefaultForegroundShown);
  std::vector<std::pair<int, int>> byBlanks(backgrounds.begin(), backgrounds.end());
  std::sort(byBlanks.begin(), byBlanks.end(),
            [](const auto& a, const auto& b) { return a.second > b.second; });
  std::optional<std::string> best;
  const Wanted wanted(screen);
  for (const auto& [background, blanks] : byBlanks) {
    std::vector<bool> changed;
    for (const CellView& cell : screen.cells) {
      changed.push_back(!(Blank(cell) && ShownBackground(PenOf(cell)) == background));
    }
    // Other orders gain a few bytes at most: they are tried only where the rows in their
    // order come near.
    std::vector<std::vector<int>> orders = Orders(screen, changed);
    for (std::size_t i = 0; i < orders.size(); ++i) {
      Search search(wanted, orders[i]);
      for (Pen pen : foregrounds) {
        pen.bg = background;
        search.StartCleared(pen);
      }
      long bound = Bound(best);
      std::optional<std::string> stream =
          search.Run(true, i == 0 && bound != LONG_MAX ? bound + OrderGainMax : bound);
      if (i == 0 && !stream) {
        break;
      }
      Keep(best, std::move(stream));
    }
  }
  return best.value_or("");
}

std::string BestChange(const Snapshot& before, const Snapshot& after) {
  std::vector<bool> changed;
  for (std::size_t i = 0; i < after.cells.size(); ++i) {
    changed.push_back(!Same(before.cells[i], after.cells[i]));
  }
  std::optional<std::string> best;
  const Wanted wanted(after);
  for (const std::vector<int>& order : Orders(after, changed)) {
    Search search(wanted, order);
    search.Start(State{Cursor{before.cursorRow - 1, before.cursorColumn - 1}, before.pen});
    Keep(best, search.Run(before.cursorVisible, Bound(best)));
  }
  return best.value_or("");
}

}  // namespace bench
