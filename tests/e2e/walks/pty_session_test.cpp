// The harness itself, with ordinary programs in place of pelu-id.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/other_user.h"

namespace {

using PtySessionTest = E2eTest;

TEST_F(PtySessionTest, TheChildSeesOnlyTheEnvironmentItIsGiven) {
  e2e::SessionOptions options = Options();
  options.binary = "/usr/bin/env";
  options.environment = {"PELU_PROBE=1"};
  e2e::PtySession& s = Start(options);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, 0);
  std::string names;
  std::string output = s.Output();
  for (std::size_t at = 0; at < output.size();) {
    std::size_t end = output.find("\r\n", at);
    names += output.substr(at, output.find('=', at) - at) + " ";
    at = end == std::string::npos ? output.size() : end + 2;
  }
  EXPECT_EQ(names, "PATH TERM LANG LC_ALL PELU_PROBE ") << output;
  EXPECT_TRUE(s.ScreenContains("TERM=xterm-256color"));
  EXPECT_TRUE(s.ScreenContains("LC_ALL=C.UTF-8"));
}

TEST_F(PtySessionTest, RunsInTheWorkingDirectoryWithTheGivenSize) {
  e2e::SessionOptions options = Options({"-c", "pwd; stty size"});
  options.binary = "/bin/sh";
  options.rows = 30;
  options.columns = 100;
  e2e::PtySession& s = Start(options);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.RowText(1), WorkDir().string());
  EXPECT_EQ(s.RowText(2), "30 100");
}

TEST_F(PtySessionTest, RunsAsAnotherUser) {
  e2e::OtherUser nobody("/usr/bin/id");
  if (!nobody.Available()) {
    GTEST_SKIP() << nobody.Problem();
  }
  e2e::OpenToEveryone(WorkDir());
  e2e::PtySession& s = Start(nobody.Run(Options({"-u"})));
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.RowText(1), "65534");
}

TEST_F(PtySessionTest, StopsAreSeenAndAStoppedChildCanBeKilled) {
  e2e::SessionOptions options = Options({"-c", "echo before; kill -STOP $$; echo after"});
  options.binary = "/bin/sh";
  e2e::PtySession& s = Start(options);
  ASSERT_TRUE(s.WaitFor([&] { return s.Stopped(); }, "the stop"));
  ASSERT_TRUE(s.WaitForScreenText("before"));
  EXPECT_TRUE(s.StaysQuiet());
  EXPECT_FALSE(s.ScreenContains("after"));
  s.Signal(SIGKILL);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_FALSE(s.Stopped());
  EXPECT_EQ(s.Exit().signal, SIGKILL);
}

TEST_F(PtySessionTest, NamedKeysArriveAsTheTerminalSendsThem) {
  // od shows the bytes that reach the program; the terminal is in cursor-key normal mode.
  e2e::SessionOptions options =
      Options({"-c", "stty raw -echo; echo ready; head -c 9 | od -An -c"});
  options.binary = "/bin/sh";
  e2e::PtySession& s = Start(options);
  // stty must have run before the keys come, or the line discipline would change them.
  ASSERT_TRUE(s.WaitForScreenText("ready"));
  s.Press(e2e::Key::Up);
  s.Press(e2e::Key::Delete);
  s.CtrlC();
  s.Press(e2e::Key::Enter);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_TRUE(s.ScreenContains("033   [   A 033   [   3   ~ 003  \\r")) << s.Dump();
}

TEST_F(PtySessionTest, ASignalEndingTheChildIsReported) {
  e2e::SessionOptions options = Options({"-c", "kill -USR1 $$"});
  options.binary = "/bin/sh";
  e2e::PtySession& s = Start(options);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_FALSE(s.Exit().exited);
  EXPECT_EQ(s.Exit().signal, SIGUSR1);
}

}  // namespace
