#include "console/resize_settle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using console::ResizeSettle;
using console::ResizeSettleMs;
using console::TerminalSize;

constexpr TerminalSize A{25, 80};
constexpr TerminalSize B{30, 100};

struct StormCase {
  const char* name;
  std::vector<TerminalSize> sizes;  // the terminal's size at each resize, 2 ms apart
  TerminalSize settled;
  bool repaint;
};

class ResizeStorms : public ::testing::TestWithParam<StormCase> {};

// Nothing is due before the last resize has settled; then one answer for the whole storm.
TEST_P(ResizeStorms, OneAnswerAfterTheLastResize) {
  const StormCase& storm = GetParam();
  ResizeSettle settle;
  console::Millis now = 1000;
  for (TerminalSize size : storm.sizes) {
    settle.Note(size, A, false, now);
    now += 2;
    EXPECT_GT(settle.Left(now), 0);
  }
  now += ResizeSettleMs - 3;
  EXPECT_EQ(settle.Left(now), 1) << "settles only after the last resize";
  now += 1;
  EXPECT_EQ(settle.Left(now), 0);
  EXPECT_EQ(settle.Settle(storm.settled, A), storm.repaint);
  EXPECT_FALSE(settle.Pending());
  EXPECT_FALSE(settle.Settle(A, A)) << "a second answer for the same storm";
}

INSTANTIATE_TEST_SUITE_P(
    Storms, ResizeStorms,
    ::testing::Values(StormCase{"SameSizeFiftyTimes", std::vector<TerminalSize>(50, A), A, false},
                      StormCase{"ToAnother", {B}, B, true},
                      StormCase{"ThereAndBack", {B, A}, A, true},
                      StormCase{"ChangedAfterTheLastSignalWasTaken", {A}, B, true},
                      StormCase{"AThousandAlternating",
                                [] {
                                  std::vector<TerminalSize> sizes(1000, A);
                                  for (std::size_t i = 0; i < sizes.size(); i += 2) {
                                    sizes[i] = B;
                                  }
                                  return sizes;
                                }(),
                                A, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Resizes that came while the signal was blocked arrive as one, at the painted size again:
// the signal handler's note that it found another size still reflows the screen.
TEST(ResizeSettle, AnotherSizeSeenByTheHandlerRepaints) {
  ResizeSettle settle;
  settle.Note(A, A, true, 0);
  EXPECT_TRUE(settle.Settle(A, A));
}

// A whole repaint meanwhile (after a stop, say) leaves nothing to settle.
TEST(ResizeSettle, AWholeRepaintForgetsThePendingStorm) {
  ResizeSettle settle;
  settle.Note(B, A, false, 0);
  settle.Reset();
  EXPECT_FALSE(settle.Pending());
  EXPECT_EQ(settle.Left(0), 0);
  EXPECT_FALSE(settle.Settle(B, B));
}

}  // namespace
