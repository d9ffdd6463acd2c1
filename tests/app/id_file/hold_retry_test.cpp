#include "app/id_file/hold_retry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Doubling waits that end exactly at the limit: a short hold is waited out at once, a
// long one costs no more than the limit.
TEST(HoldRetry, WaitsDoubleUpToTheLimitInAll) {
  hold_retry::Schedule schedule;
  std::vector<int> waits;
  for (int wait = schedule.NextWaitMs(); wait > 0; wait = schedule.NextWaitMs()) {
    waits.push_back(wait);
    ASSERT_LT(waits.size(), 100U) << "never ends";
  }
  const std::vector<int> expected = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 977};
  EXPECT_EQ(waits, expected);
  int total = 0;
  for (const int wait : waits) {
    total += wait;
  }
  EXPECT_EQ(total, hold_retry::TotalWaitMs);
  EXPECT_EQ(schedule.NextWaitMs(), 0) << "used up stays used up";
}

}  // namespace
