#pragma once

// What the best known streams are built from: xterm-256color's own strings, and the wanted
// screen as the search looks at it.

#include <optional>
#include <string>
#include <vector>

#include "bench/replay.h"
#include "console/terminfo/terminfo.h"

namespace bench::model {

using e2e::CellView;
using e2e::DefaultColor;

const console::TermCaps& Caps();
std::string Cap(const char* cap, int first = 0, int second = 0);
// From one pen (nullopt: nobody knows it) to another.
std::string Sgr(const std::optional<Pen>& from, const Pen& to);

// The lengths of the run capabilities by count, expanded once.
struct RunLengths {
  std::vector<long> repeat;  // what follows the glyph
  std::vector<long> erase;
  long line;
};
const RunLengths& Runs();

bool Blank(const e2e::CellView& cell);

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

}  // namespace bench::model
