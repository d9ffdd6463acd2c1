#pragma once

// The search for the best known stream: the changed cells in a given order, each written,
// repeated, erased or left with any pen that shows it, every way kept while it may still
// be the cheapest.

#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/model_controls.h"
#include "console/terminfo/output/cursor_moves.h"

namespace bench::model {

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

class StreamSearch {
 public:
  StreamSearch(const Wanted& wanted, std::vector<int> order)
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
  console::Move Plan(const Cursor& from, int row, int column, const Pen& pen);
  std::string MoveBytes(const Cursor& from, int row, int column, const Pen& pen);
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

}  // namespace bench::model
