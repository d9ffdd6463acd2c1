#pragma once

// A multiplexer's screen as its own command captured it (tmux's capture-pane -e -p,
// screen's hardcopy), cell by cell. Positions are 1-based (column, row).

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

class MuxScreen {
 public:
  MuxScreen() = default;  // nothing read yet: no rows
  // tmux's capture switches to the line-drawing set and back with SO and SI
  // (charsetShifts); screen's hardcopy does not.
  MuxScreen(std::string_view captured, int rows, int columns, bool charsetShifts);

  [[nodiscard]] std::string Text(int column, int row, int length) const;  // UTF-8
  [[nodiscard]] std::string RowText(int row) const;                       // trailing blanks removed
  [[nodiscard]] int Rows() const { return static_cast<int>(rows_.size()); }

 private:
  std::vector<std::vector<std::string>> rows_;  // the UTF-8 of each cell
  int columns_ = 0;
};

}  // namespace e2e
