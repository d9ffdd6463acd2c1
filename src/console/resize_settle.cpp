#include "console/resize_settle.h"

#include <algorithm>

namespace console {

void ResizeSettle::Note(TerminalSize size, TerminalSize painted, bool otherSeen, Millis now) {
  otherSizeSeen_ = otherSizeSeen_ || otherSeen || size != painted;
  settleAt_ = now + ResizeSettleMs;
}

Millis ResizeSettle::Left(Millis now) const {
  return Pending() ? std::max<Millis>(0, settleAt_ - now) : 0;
}

bool ResizeSettle::Settle(TerminalSize size, TerminalSize painted) {
  bool repaint = otherSizeSeen_ || size != painted;
  Reset();
  return repaint;
}

void ResizeSettle::Reset() {
  settleAt_ = -1;
  otherSizeSeen_ = false;
}

}  // namespace console
