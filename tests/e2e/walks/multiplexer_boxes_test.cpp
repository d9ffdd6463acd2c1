// The boxes whole in tmux told that it is an xterm: its rep repeats one byte only, so a
// repeated frame piece must go out as itself.
#include <gtest/gtest.h>

#include <string>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/mux_session.h"
#include "support/temp_dir.h"

namespace {

using e2e::MuxSession;

std::string Repeated(const char* piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += piece;
  }
  return text;
}

// The frame of a box: its top and bottom rows whole, from corner to corner.
::testing::AssertionResult FrameWhole(MuxSession& s, int column, int top, int bottom, int inner) {
  std::string upper = "╔" + Repeated("═", inner) + "╗";
  std::string lower = "╚" + Repeated("═", inner) + "╝";
  if (!s.WaitForText(column, bottom, lower)) {
    return ::testing::AssertionFailure() << "the bottom row\n" << s.Dump();
  }
  if (s.Text(column, top, inner + 2) != upper) {
    return ::testing::AssertionFailure() << "the top row\n" << s.Dump();
  }
  return ::testing::AssertionSuccess();
}

class TmuxAsXtermE2e : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (std::string missing = e2e::MissingMultiplexer(e2e::Multiplexer::Tmux); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
  }
};

TEST_F(TmuxAsXtermE2e, TheColorTestConfirmationAndOverwriteBoxesAreWhole) {
  WriteFileBytes(WorkDir() / "pelu.ID", e2e::OldContent);
  MuxSession s({.multiplexer = e2e::Multiplexer::Tmux,
                .term = "xterm-256color",
                .locale = "C.UTF-8",
                .arguments = {},
                .workingDirectory = WorkDir().string()});
  ASSERT_TRUE(FrameWhole(s, 23, 12, 14, 32));
  EXPECT_EQ(s.Text(23, 13, 34), "║" + Repeated("█", 32) + "║");
  s.Type("j");
  ASSERT_TRUE(s.WaitForText(20, 21, "4. Zeile:"));
  s.Type("a\rb\rc\rd\r");
  ASSERT_TRUE(s.WaitForText(32, 10, "Stimmt diese Eingabe?"));
  ASSERT_TRUE(FrameWhole(s, 19, 7, 17, 42));
  EXPECT_EQ(s.Text(29, 14, 24), "┌" + Repeated("─", 10) + "┐┌" + Repeated("─", 10) + "┐");
  s.Type("\r");  // JA
  ASSERT_TRUE(s.WaitForText(30, 11, "berschreiben oder Abbruch?"));
  ASSERT_TRUE(FrameWhole(s, 19, 7, 17, 42));
  EXPECT_EQ(s.Text(29, 16, 24), "└" + Repeated("─", 10) + "┘└" + Repeated("─", 10) + "┘");
  s.Type("\x1b[C\r");  // ABBRUCH
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, 0);
}

// The C locale, as over ssh without LANG: tmux answers the cursor-position probe as the
// UTF-8 terminal it is, so the overwrite box reads as it is written.
TEST_F(TmuxAsXtermE2e, TheCLocaleFindsTmuxTakesUtf8) {
  WriteFileBytes(WorkDir() / "pelu.ID", e2e::OldContent);
  MuxSession s({.multiplexer = e2e::Multiplexer::Tmux,
                .term = "xterm-256color",
                .locale = "C",
                .arguments = {"INSTALL"},
                .workingDirectory = WorkDir().string()});
  ASSERT_TRUE(s.WaitForText(20, 21, "4. Zeile:"));
  s.Type("a\rb\rc\rd\r");
  ASSERT_TRUE(s.WaitForText(32, 10, "Stimmt diese Eingabe?"));
  s.Type("\r");  // JA
  ASSERT_TRUE(s.WaitForText(29, 11, "Überschreiben oder Abbruch?"));
  ASSERT_TRUE(FrameWhole(s, 19, 7, 17, 42));
  s.Type("\x1b[C\r");  // ABBRUCH
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, 0);
}

}  // namespace
