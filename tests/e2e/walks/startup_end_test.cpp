// Ends before the form: a break, a signal or a hang-up at the colour test, and the
// terminals the program cannot drive at all.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"

namespace {

using e2e::PtySession;
using e2e::WaitForColorQuestion;

using StartupEndTest = E2eTest;

TEST_F(StartupEndTest, CtrlCAtTheQuestionEndsWith255AndGivesTheTerminalBack) {
  PtySession& s = Start();
  ASSERT_TRUE(WaitForColorQuestion(s));
  s.CtrlC();
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_TRUE(s.Exit().exited);
  EXPECT_EQ(s.Exit().code, 255);
  EXPECT_FALSE(s.AltScreen()) << "the normal screen is back";
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.RowText(1), "^C") << s.Dump();
  EXPECT_EQ(s.CursorColumn(), 1) << "a line end follows the mark";
  EXPECT_EQ(s.CursorRow(), 2);
  EXPECT_FALSE(s.ScreenContains("Sehen Sie"));
  EXPECT_TRUE(e2e::SameModes(s.InitialModes(), s.Modes()));
}

class StartupSignal : public E2eTest, public ::testing::WithParamInterface<int> {};

TEST_P(StartupSignal, EndsWith128PlusTheSignalAndGivesTheTerminalBack) {
  const int signal = GetParam();
  PtySession& s = Start();
  ASSERT_TRUE(WaitForColorQuestion(s));
  s.Signal(signal);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_TRUE(s.Exit().exited);
  EXPECT_EQ(s.Exit().code, 128 + signal);
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_FALSE(s.ScreenContains("^C")) << s.Dump();
  EXPECT_TRUE(e2e::SameModes(s.InitialModes(), s.Modes()));
}

INSTANTIATE_TEST_SUITE_P(Termination, StartupSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

TEST_F(StartupEndTest, HangUpEndsTheProgram) {
  PtySession& s = Start();
  ASSERT_TRUE(WaitForColorQuestion(s));
  s.HangUp();
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_TRUE(s.Exit().exited) << "signal " << s.Exit().signal;
  EXPECT_NE(s.Exit().code, 0);
}

TEST_F(StartupEndTest, WithoutATerminalEndsWith2AndAReason) {
  // German, whose umlauts show that the line is in the locale's UTF-8.
  e2e::SessionOptions options = Options();
  options.locale = "de_DE.UTF-8";
  options.environment = {std::string("LOCPATH=") + PELU_TEST_LOCPATH};
  e2e::PlainRun run = e2e::RunWithoutTerminal(options);
  EXPECT_TRUE(run.status.exited);
  EXPECT_EQ(run.status.code, 2);
  EXPECT_EQ(run.out, "");
  ASSERT_EQ(run.err.rfind("pelu-id: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  EXPECT_GT(run.err.size(), sizeof "pelu-id: \n") << "a reason follows";
  // Text in the locale's UTF-8, no control characters.
  for (char c : run.err) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7F)) << run.err;
  }
  EXPECT_NE(run.err.find("verf\xC3\xBCgbar"), std::string::npos) << run.err;
}

struct UndrivableTerm {
  const char* name;
  const char* term;
};

std::ostream& operator<<(std::ostream& out, const UndrivableTerm& t) { return out << t.name; }

class StartupUndrivableTerm : public E2eTest,
                              public ::testing::WithParamInterface<UndrivableTerm> {};

// With standard input elsewhere: on the terminal itself the line mode is taken instead.
TEST_P(StartupUndrivableTerm, EndsWith2AndDrawsNothing) {
  e2e::SessionOptions options = Options({"-c", "exec \"$0\" < /dev/null", PELU_ID_BINARY});
  options.binary = "/bin/sh";
  options.term = GetParam().term;
  PtySession& s = Start(options);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_TRUE(s.Exit().exited);
  EXPECT_EQ(s.Exit().code, 2);
  EXPECT_EQ(s.Output().find('\x1b'), std::string::npos) << "escape sequence sent";
  EXPECT_FALSE(s.AltScreen());
  EXPECT_EQ(s.RowText(1).rfind("pelu-id: ", 0), 0u) << s.Dump();
  EXPECT_EQ(s.RowText(2), "") << "one line";
  EXPECT_TRUE(e2e::SameModes(s.InitialModes(), s.Modes()));
}

INSTANTIATE_TEST_SUITE_P(Terms, StartupUndrivableTerm,
                         ::testing::Values(UndrivableTerm{"Dumb", "dumb"},
                                           UndrivableTerm{"Unknown", "no-such-terminal-type"},
                                           UndrivableTerm{"Unset", ""}),
                         [](const ::testing::TestParamInfo<UndrivableTerm>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
