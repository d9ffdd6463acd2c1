#include "console/terminfo/output/run_caps.h"

#include <gtest/gtest.h>

#include <string>

#include "support/term_caps.h"

namespace {

console::TermCaps CapsOf(const char* term) {
  console::TermCaps caps{};
  EXPECT_TRUE(LoadCapsOf(term, caps)) << term;
  return caps;
}

// rep as terminfo spells it: the character's one byte, then the count.
TEST(RunCaps, RepeatIsTheCapabilityWithTheCharactersByte) {
  console::TermCaps caps = CapsOf("xterm-256color");
  console::RunCaps runs(caps);
  char out[console::CapBytesMax];
  EXPECT_EQ(runs.RepeatLength(5), 5);
  EXPECT_EQ(std::string(out, static_cast<std::size_t>(runs.Repeat('x', 5, out))), "x\x1b[4b");
  EXPECT_EQ(std::string(out, static_cast<std::size_t>(runs.Repeat('\xC4', 32, out))),
            "\xC4\x1b[31b")
      << "an 8-bit locale's byte, or a line-drawing letter";
  EXPECT_EQ(runs.RepeatLength(32), 6);
}

TEST(RunCaps, NoRepeatWhereTheTerminalHasNone) {
  console::TermCaps caps = CapsOf("screen-256color");
  EXPECT_EQ(console::RunCaps(caps).RepeatLength(5), -1);
}

TEST(RunCaps, ErasesWhereTheTerminalHasThem) {
  console::TermCaps linuxCaps = CapsOf("linux");
  console::RunCaps linuxRuns(linuxCaps);
  EXPECT_EQ(linuxRuns.EraseLength(10), 5);
  EXPECT_EQ(linuxRuns.LineEraseLength(), 3);
  console::TermCaps vt100Caps = CapsOf("vt100");
  console::RunCaps vt100Runs(vt100Caps);
  EXPECT_EQ(vt100Runs.EraseLength(10), -1) << "vt100 has no ech";
  EXPECT_EQ(vt100Runs.LineEraseLength(), 3) << "its padding is no byte";
}

}  // namespace
