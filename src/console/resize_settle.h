#pragma once

#include "console/terminal.h"

// When a storm of resizes has settled, and whether the screen then needs painting again.
namespace console {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
  constexpr bool operator==(const TerminalSize&) const = default;
};

// A size counts as settled when no resize has come for this long: longer than the gaps of
// a window being dragged, short against a key typed after it.
inline constexpr Millis ResizeSettleMs = 50;

class ResizeSettle {
 public:
  // A resize arrived at now; size is the terminal's then, painted the size last painted,
  // otherSeen whether the signal found another size in between.
  void Note(TerminalSize size, TerminalSize painted, bool otherSeen, Millis now);
  [[nodiscard]] bool Pending() const { return settleAt_ >= 0; }
  // How long until the size counts as settled; 0 once it does.
  [[nodiscard]] Millis Left(Millis now) const;
  // Once settled: whether the screen must be painted again at size. A size other than the
  // painted one, now or at any resize since that paint (A, B, then A again reflows the
  // screen), needs it. Ends the pending state.
  bool Settle(TerminalSize size, TerminalSize painted);
  // The screen was painted whole meanwhile.
  void Reset();

 private:
  Millis settleAt_ = -1;
  bool otherSizeSeen_ = false;
};

}  // namespace console
