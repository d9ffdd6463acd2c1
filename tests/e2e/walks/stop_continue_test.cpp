// A stop gives the terminal back as an end does; a continue, after any stop or none,
// takes it again and repaints everything, whatever happened on the terminal meanwhile;
// then the user goes on where they were.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/given_back.h"
#include "support/temp_dir.h"

namespace {

using e2e::Key;
using e2e::KeyWait;
using e2e::OldContent;
using e2e::PtySession;
using e2e::Snapshot;
using namespace std::chrono_literals;

// SIGTTIN and SIGTTOU have no handler: they stop the program as SIGSTOP does.
enum class Stop {
  Tstp,      // the program gives the terminal back and stops itself by SIGTSTP
  Stop,      // stopped without warning, the terminal left as it was
  Continue,  // no stop at all, only the continue
};

struct StopCase {
  KeyWait wait;
  Stop stop;
  const char* term;
};

// What the shell does while the program is stopped: its own modes, its own lines.
void ShellUsesTheTerminal(PtySession& s) {
  s.SetModes(s.InitialModes());
  s.WriteAsOtherProgram("\x1b[H\x1b[2J[1]+  Stopped    pelu-id\n$ ls -l\ntotal 0\n$ fg\n");
}

// kitty's keyboard flags live on a stack that outlasts the program: every push it sent
// must have been popped by an end or a stop.
::testing::AssertionResult KeyboardFlagsPopped(const PtySession& s) {
  auto count = [&](std::string_view bytes) {
    std::size_t n = 0;
    for (std::size_t at = s.Output().find(bytes); at != std::string::npos;
         at = s.Output().find(bytes, at + 1)) {
      ++n;
    }
    return n;
  };
  const std::size_t pushes = count("\x1b[>0u");
  const std::size_t pops = count("\x1b[<u");
  if (pushes != pops) {
    return ::testing::AssertionFailure()
           << pushes << " pushes of kitty's flags, " << pops << " pops";
  }
  return ::testing::AssertionSuccess();
}

// Typing goes on from where it stopped, and the run ends as it would have: on the user's
// screen of the shell's lines where the stop gave that back, else on a cleared one. In the
// boxes the second button was chosen before the stop.
void GoOn(PtySession& s, KeyWait wait, const std::filesystem::path& id, bool shellScreen) {
  switch (wait) {
    case KeyWait::ColorQuestion:
      s.Type("j");
      ASSERT_TRUE(e2e::WaitForEditor(s, 1));
      return;
    case KeyWait::Confirmation:
      s.Press(Key::Enter);  // NEIN: back to the first line
      ASSERT_TRUE(e2e::WaitForEditor(s, 1));
      return;
    case KeyWait::OverwriteQuestion:
      s.Press(Key::Enter);  // ABBRUCH
      ASSERT_TRUE(s.WaitForExit());
      EXPECT_EQ(s.Exit().code, 0);
      EXPECT_EQ(FileBytes(id), OldContent);
      EXPECT_TRUE(e2e::GivenBack(s));
      EXPECT_TRUE(KeyboardFlagsPopped(s));
      if (shellScreen) {
        EXPECT_TRUE(s.ScreenContains("$ fg")) << s.Dump();
        EXPECT_EQ(s.CursorRow(), 5);
      } else {
        EXPECT_TRUE(e2e::BlankFrom(s, 1));
        EXPECT_EQ(s.CursorRow(), 1);
      }
      EXPECT_EQ(s.CursorColumn(), 1);
      return;
    default: {
      const int row = 17 + static_cast<int>(wait);
      s.Type("z");  // after the X typed before the stop
      ASSERT_TRUE(s.WaitForText(30, row, "XZ"));
      ASSERT_TRUE(s.WaitFor([&] { return s.CursorColumn() == 32 && s.CursorRow() == row; },
                            "the cursor after the Z"));
      return;
    }
  }
}

class StopContinueE2e : public E2eTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopContinueE2e, PictureComesBackCellForCellAndTypingGoesOn) {
  const StopCase c = GetParam();
  const std::filesystem::path id = WorkDir() / "pelu.ID";
  if (c.wait == KeyWait::OverwriteQuestion) {
    WriteFileBytes(id, OldContent);
  }
  e2e::SessionOptions options = Options(e2e::ArgumentsFor(c.wait));
  options.term = c.term;
  PtySession& s = Start(options);
  e2e::GoTo(s, c.wait);
  if (HasFatalFailure()) {
    return;
  }
  if (c.wait == KeyWait::Confirmation || c.wait == KeyWait::OverwriteQuestion) {
    const std::string first = Snapshot(s);
    s.Press(Key::Right);  // the highlight on NEIN, ABBRUCH
    ASSERT_TRUE(s.WaitFor([&] { return Snapshot(s) != first; }, "the second button"));
  }
  ASSERT_TRUE(s.WaitUntilIdle());
  const std::string before = Snapshot(s);

  if (c.stop == Stop::Tstp) {
    s.Signal(SIGTSTP);
    ASSERT_TRUE(s.WaitFor([&] { return s.Stopped(); }, "the stop"));
    EXPECT_EQ(s.StopSignal(), SIGTSTP) << "a shell reports a stop by SIGTSTP as Ctrl-Z's";
    // All it wrote before it stopped is there to read: the screen as at an end.
    ASSERT_TRUE(s.WaitFor(
        [&] {
          return !s.AltScreen() && s.CursorVisible() && s.CursorColumn() == 1 &&
                 s.CursorRow() == 1 && e2e::BlankFrom(s, 1);
        },
        "a cleared screen, the cursor at the top-left"));
    EXPECT_TRUE(e2e::GivenBack(s)) << "given back as at an end";
    EXPECT_TRUE(KeyboardFlagsPopped(s));
  } else if (c.stop == Stop::Stop) {
    s.Signal(SIGSTOP);
    ASSERT_TRUE(s.WaitFor([&] { return s.Stopped(); }, "the stop"));
    EXPECT_EQ(s.StopSignal(), SIGSTOP);
  }
  ShellUsesTheTerminal(s);
  ASSERT_TRUE(s.WaitForScreenText("$ fg"));
  s.Signal(SIGCONT);
  ASSERT_TRUE(s.WaitFor([&] { return Snapshot(s) == before; }, "the picture as before"))
      << "before:\n"
      << before << "\nnow:\n"
      << Snapshot(s);
  EXPECT_TRUE(e2e::Taken(s));
  const bool alternateScreen = std::string(c.term) == "xterm-256color";
  EXPECT_EQ(s.AltScreen(), alternateScreen);
  GoOn(s, c.wait, id, alternateScreen && c.stop == Stop::Tstp);
}

std::vector<StopCase> Cases() {
  std::vector<StopCase> cases;
  for (KeyWait wait : {KeyWait::ColorQuestion, KeyWait::Line1, KeyWait::Line2, KeyWait::Line3,
                       KeyWait::Line4, KeyWait::Confirmation, KeyWait::OverwriteQuestion}) {
    cases.push_back({wait, Stop::Tstp, "xterm-256color"});
    cases.push_back({wait, Stop::Stop, "xterm-256color"});
    // No alternate screen: what the stop leaves is the program's own clearing.
    cases.push_back({wait, Stop::Tstp, "linux"});
  }
  // The same resume as after SIGSTOP, where the program cannot tell whether it stopped.
  for (KeyWait wait : {KeyWait::Line2, KeyWait::OverwriteQuestion}) {
    cases.push_back({wait, Stop::Continue, "xterm-256color"});
    cases.push_back({wait, Stop::Stop, "linux"});
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<StopCase>& info) {
  std::string name = e2e::Name(info.param.wait);
  name += info.param.stop == Stop::Tstp   ? "_Sigtstp_"
          : info.param.stop == Stop::Stop ? "_Sigstop_"
                                          : "_SigcontOnly_";
  name += info.param.term;
  for (char& ch : name) {
    ch = ch == ' ' || ch == '-' ? '_' : ch;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryKeyWait, StopContinueE2e, ::testing::ValuesIn(Cases()), CaseName);

using SessionLeaderStopE2e = E2eTest;

// As the terminal's first program nothing could continue a stop, and the kernel drops the
// one SIGTSTP's action would make: the terminal is given back and taken straight again,
// with everything drawn, and the program goes on.
TEST_F(SessionLeaderStopE2e, SigtstpGivesBackAndTakesTheTerminalStraightAgain) {
  e2e::SessionOptions options = Options({"INSTALL"});
  options.job = e2e::Job::SessionLeader;
  PtySession& s = Start(options);
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  s.Type("x");
  ASSERT_TRUE(s.WaitForText(30, 18, "X"));
  ASSERT_TRUE(s.WaitUntilIdle());
  const std::string before = Snapshot(s);
  const std::size_t written = s.Output().size();
  s.Signal(SIGTSTP);
  ASSERT_TRUE(s.WaitFor([&] { return s.Output().size() > written && Snapshot(s) == before; },
                        "the picture drawn again"));
  EXPECT_NE(s.Output().find("\x1b[?1049l", written), std::string::npos) << "given back first";
  EXPECT_FALSE(s.Stopped());
  EXPECT_TRUE(e2e::Taken(s));
  s.Type("z");
  ASSERT_TRUE(s.WaitForText(30, 18, "XZ"));
}

using CtrlZE2e = E2eTest;

// In the form Ctrl-Z is a typed character like any other, and not one the lines take.
TEST_F(CtrlZE2e, TypedInTheFormIsDroppedAndStopsNothing) {
  PtySession& s = Start({"INSTALL"});
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  s.Type("a");
  ASSERT_TRUE(s.WaitForText(30, 18, "A"));
  ASSERT_TRUE(s.WaitUntilIdle());
  const std::string before = Snapshot(s);
  s.Type("\x1a");
  EXPECT_TRUE(s.StaysQuiet());
  EXPECT_FALSE(s.Stopped());
  EXPECT_EQ(Snapshot(s), before);
  s.Type("b");
  ASSERT_TRUE(s.WaitForText(30, 18, "AB "));
}

}  // namespace
