#pragma once

#include <array>
#include <cstdint>

#include "console/screen_buffer.h"
#include "console/terminfo/terminfo.h"

// Runs of one cell: erased (ech, el) or repeated (rep). The lengths are expanded once,
// on first use.
namespace console {

class RunCaps {
 public:
  // caps must be filled in before the first use and stay as they are.
  explicit RunCaps(const TermCaps& caps) : caps_(&caps) {}

  // ech for that many cells; -1 where the terminal has none.
  [[nodiscard]] int EraseLength(int cells);
  [[nodiscard]] int LineEraseLength() const;
  // rep of a character that is one byte on the wire, `times` of it in all; -1 where the
  // terminal has none.
  [[nodiscard]] int RepeatLength(int times);
  // Those bytes, written to out (CapBytesMax); their number.
  [[nodiscard]] int Repeat(char byte, int times, char* out) const;

  static constexpr int CellsMax = ScreenColumns;

 private:
  const TermCaps* caps_;
  std::array<std::int8_t, CellsMax + 1> eraseLengths_{};  // 0 not yet, -1 none
  std::array<std::int8_t, CellsMax + 1> repeatLengths_{};
};

}  // namespace console
