#pragma once

#include <algorithm>

// Windows programs that watch folders (indexers, sync clients, backup tools, virus
// scanners) open a new file for a moment without sharing it, so a call on it fails with
// a sharing violation. Such a call is tried again after 1, 2, 4 ... ms, for no more than
// TotalWaitMs in all, as git, cargo and Go do; only then is its failure reported.
namespace hold_retry {

inline constexpr int FirstWaitMs = 1;
inline constexpr int TotalWaitMs = 2000;

class Schedule {
 public:
  // How long to wait before the next try; 0 when the time is used up.
  int NextWaitMs() {
    const int wait = std::min(nextMs_, TotalWaitMs - waitedMs_);
    waitedMs_ += wait;
    nextMs_ *= 2;
    return wait;
  }

 private:
  int waitedMs_ = 0;
  int nextMs_ = FirstWaitMs;
};

}  // namespace hold_retry
