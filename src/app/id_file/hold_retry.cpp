#include "app/id_file/hold_retry.h"

#include <algorithm>

namespace hold_retry {

int Schedule::NextWaitMs() {
  const int wait = std::min(nextMs_, TotalWaitMs - waitedMs_);
  waitedMs_ += wait;
  nextMs_ *= 2;
  return wait;
}

}  // namespace hold_retry
