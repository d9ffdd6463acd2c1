// A terminal that stops taking output (XOFF, a stalled link): the program waits for it
// without losing what it meant to show, and a signal still ends it at once.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/given_back.h"
#include "support/temp_dir.h"

namespace {

using e2e::PtySession;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Stall {
  const char* name;
  int signal;
  int code;
  bool drawing;  // keys typed after the stall: the program waits in its write
};

class StalledOutputE2e : public E2eTest, public ::testing::WithParamInterface<Stall> {};

TEST_P(StalledOutputE2e, ASignalEndsTheProgramWithinASecond) {
  const Stall c = GetParam();
  PtySession& s = Start({"INSTALL"});
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  s.Type("ab");
  ASSERT_TRUE(s.WaitForText(30, 18, "AB"));
  ASSERT_TRUE(s.WaitUntilIdle());
  s.StopOutput();
  if (c.drawing) {
    s.Type("cdef");
    ASSERT_TRUE(s.StaysQuiet()) << "the terminal took output while stopped";
  }
  Clock::time_point sent = Clock::now();
  s.Signal(c.signal);
  ASSERT_TRUE(s.WaitForExit(2s));
  EXPECT_LT(Clock::now() - sent, 1s);
  ASSERT_TRUE(s.Exit().exited) << "killed by signal " << s.Exit().signal;
  EXPECT_EQ(s.Exit().code, c.code);
  // What the terminal did not take is lost; the modes are not.
  EXPECT_TRUE(e2e::SameModes(s.InitialModes(), s.Modes()));
  EXPECT_TRUE(e2e::IdFiles(WorkDir()).empty());
}

INSTANTIATE_TEST_SUITE_P(EachEnding, StalledOutputE2e,
                         ::testing::Values(Stall{"SIGTERM_idle", SIGTERM, 128 + SIGTERM, false},
                                           Stall{"SIGTERM_drawing", SIGTERM, 128 + SIGTERM, true},
                                           Stall{"SIGHUP_idle", SIGHUP, 128 + SIGHUP, false},
                                           Stall{"SIGHUP_drawing", SIGHUP, 128 + SIGHUP, true},
                                           Stall{"SIGINT_drawing", SIGINT, 255, true},
                                           Stall{"SIGUSR1_drawing", SIGUSR1, 128 + SIGUSR1, true}),
                         [](const ::testing::TestParamInfo<Stall>& info) {
                           return std::string(info.param.name);
                         });

using StalledThenResumedE2e = E2eTest;

// Output that cannot go out at once waits until it can, and the terminal ends up with
// exactly what the program meant: nothing of the picture is believed sent that was not.
TEST_F(StalledThenResumedE2e, WhatWasTypedMeanwhileAppearsWhenTheTerminalTakesOutputAgain) {
  PtySession& s = Start({"INSTALL"});
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  s.Type("ab");
  ASSERT_TRUE(s.WaitForText(30, 18, "AB"));
  ASSERT_TRUE(s.WaitUntilIdle());
  s.StopOutput();
  s.Type("cd");
  ASSERT_TRUE(s.StaysQuiet()) << "the terminal took output while stopped";
  s.Type("e");
  ASSERT_TRUE(s.StaysQuiet());
  s.ResumeOutput();
  ASSERT_TRUE(s.WaitForText(30, 18, "ABCDE "));
  ASSERT_TRUE(s.WaitFor([&] { return s.CursorColumn() == 35 && s.CursorRow() == 18; },
                        "the cursor after the E"));
  s.Type("f");
  ASSERT_TRUE(s.WaitForText(30, 18, "ABCDEF "));
  for (int line = 1; line <= 4; ++line) {
    s.Press(e2e::Key::Enter);
  }
  ASSERT_TRUE(e2e::WaitForConfirmation(s));
  ASSERT_NO_FATAL_FAILURE(e2e::WriteAndWaitForExit(s, false));
  EXPECT_EQ(s.Exit().code, 0);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"),
            e2e::Line("ABCDEF") + e2e::Line("") + e2e::Line("") + e2e::Line(""));
}

}  // namespace
