#include "e2e/harness/mux_screen.h"

namespace e2e {

namespace {

bool Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

// Each cell the UTF-8 of one character, without capture-pane's attributes (CSI
// sequences). screen's hardcopy gives line-drawing glyphs as control bytes or bytes of no
// character: one cell each. tmux's SO and SI take no cell.
MuxScreen::MuxScreen(std::string_view captured, int rows, int columns, bool charsetShifts)
    : rows_(1), columns_(columns) {
  constexpr unsigned char ShiftOut = 0x0E;
  constexpr unsigned char ShiftIn = 0x0F;
  constexpr const char* Unknown = "\xEF\xBF\xBD";
  int awaited = 0;  // continuation bytes of the last cell still to come
  for (std::size_t at = 0; at < captured.size(); ++at) {
    auto byte = static_cast<unsigned char>(captured[at]);
    if (Continuation(captured[at]) && awaited > 0) {
      rows_.back().back() += captured[at];
      --awaited;
      continue;
    }
    awaited = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    if (byte == '\n') {
      rows_.emplace_back();
    } else if (charsetShifts && (byte == ShiftOut || byte == ShiftIn)) {
      continue;
    } else if (byte == 0x1B && at + 1 < captured.size() && captured[at + 1] == '[') {
      for (at += 2; at < captured.size() && (captured[at] < 0x40 || captured[at] > 0x7E); ++at) {
      }
    } else {
      bool shown = byte >= 0x20 && !Continuation(captured[at]);
      rows_.back().push_back(shown ? std::string(1, captured[at]) : Unknown);
    }
  }
  rows_.resize(rows);
  for (std::vector<std::string>& row : rows_) {
    row.resize(columns, " ");
  }
}

std::string MuxScreen::Text(int column, int row, int length) const {
  std::string text;
  if (row < 1 || row > Rows()) {
    return text;
  }
  for (int x = column; x < column + length && x <= columns_; ++x) {
    text += rows_[row - 1][x - 1];
  }
  return text;
}

std::string MuxScreen::RowText(int row) const {
  std::string text = Text(1, row, columns_);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace e2e
