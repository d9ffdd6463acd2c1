#include "bench/frame_cost.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "bench/model_controls.h"
#include "bench/stream_search.h"

namespace bench {
namespace {

using e2e::CellView;
using e2e::DefaultColor;
using model::Blank;
using model::Cap;
using model::Caps;
using model::Cursor;
using model::Sgr;
using model::State;
using model::StreamSearch;
using model::Wanted;

// What another order of the rows may save, as far as it has been seen.
constexpr long OrderGainMax = 16;

// The changed cells row by row: the rows in their order, with the cursor's row last, or
// with two neighbouring rows swapped.
std::vector<std::vector<int>> Orders(const Snapshot& wanted, const std::vector<bool>& changed) {
  std::vector<int> rows;
  for (int row = 0; row < wanted.rows; ++row) {
    for (int column = 0; column < wanted.columns; ++column) {
      if (changed[(static_cast<std::size_t>(row) * wanted.columns) + column]) {
        rows.push_back(row);
        break;
      }
    }
  }
  auto cells = [&](const std::vector<int>& rowOrder) {
    std::vector<int> order;
    for (int row : rowOrder) {
      for (int column = 0; column < wanted.columns; ++column) {
        if (changed[(static_cast<std::size_t>(row) * wanted.columns) + column]) {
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

std::string SessionStart(std::string_view output) {
  std::size_t clear = output.find(Cap(Caps().clearScreen));
  std::string reset = Sgr(std::nullopt, Pen{});
  reset.pop_back();  // the parameters that follow sgr0 go before its final byte
  std::size_t frame = clear == std::string_view::npos ? clear : output.rfind(reset, clear);
  if (frame == std::string_view::npos) {
    return "";
  }
  std::string hide = Cap(Caps().hideCursor);
  if (frame >= hide.size() && output.substr(frame - hide.size(), hide.size()) == hide) {
    frame -= hide.size();
  }
  return std::string(output.substr(0, frame));
}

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
      StreamSearch search(wanted, orders[i]);
      for (Pen pen : foregrounds) {
        pen.bg = background;
        search.StartCleared(pen);
      }
      long bound = Bound(best);
      // Nobody knows whether the cursor shows: the frame sets it either way.
      std::optional<std::string> stream = search.Run(
          !screen.cursorVisible, i == 0 && bound != LONG_MAX ? bound + OrderGainMax : bound);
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
    StreamSearch search(wanted, order);
    search.Start(State{Cursor{before.cursorRow - 1, before.cursorColumn - 1}, before.pen});
    Keep(best, search.Run(before.cursorVisible, Bound(best)));
  }
  return best.value_or("");
}

}  // namespace bench
