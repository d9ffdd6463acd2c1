// The program drives its controlling terminal through a descriptor of its own: whatever
// standard input and output are, the form runs there, the shell's shared descriptor keeps
// its flags, and without a terminal it can have there is one line and exit code 2.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/given_back.h"
#include "e2e/harness/plain_run.h"
#include "support/temp_dir.h"

namespace {

using e2e::Key;
using e2e::Line;
using e2e::PtySession;

const std::string Written = Line("ERSTE") + Line("ZWEITE") + Line("") + Line("");

// Through sh, so that the redirection is the shell's own.
e2e::SessionOptions InShell(const e2e::SessionOptions& base, const std::string& script) {
  e2e::SessionOptions options = base;
  options.binary = "/bin/sh";
  options.arguments = {"-c", script, PELU_ID_BINARY};
  return options;
}

// From the start in the form to the written file; the run ends with 0.
void EnterAndWrite(PtySession& s) {
  e2e::EnterLines(s, {"erste", "zweite", "", ""});
  ASSERT_NO_FATAL_FAILURE(e2e::WriteAndWaitForExit(s, false));
  ASSERT_TRUE(s.Exit().exited) << "killed by signal " << s.Exit().signal;
  EXPECT_EQ(s.Exit().code, 0);
}

::testing::AssertionResult NeverNonBlocking(const PtySession& s, const char* when) {
  int flags = s.SharedTerminalFlags();
  if (flags == -1) {
    return ::testing::AssertionFailure() << when << ": the flags cannot be read";
  }
  if ((flags & O_NONBLOCK) != 0) {
    return ::testing::AssertionFailure() << when << ": O_NONBLOCK on the shell's descriptor";
  }
  return ::testing::AssertionSuccess();
}

using SharedDescriptionE2e = E2eTest;

// The shell and its other jobs share one open file description of the terminal with the
// program's standard input, output and error: nothing the program does reaches it.
TEST_F(SharedDescriptionE2e, NeverBecomesNonBlockingWhileTheProgramRunsStopsOrEnds) {
  e2e::SessionOptions options = Options();
  options.shareTerminal = true;
  PtySession& s = Start(options);
  ASSERT_TRUE(e2e::WaitForColorQuestion(s));
  EXPECT_TRUE(NeverNonBlocking(s, "at the colour question"));
  s.Type("j");
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  EXPECT_TRUE(NeverNonBlocking(s, "in the form"));
  s.Signal(SIGTSTP);
  ASSERT_TRUE(s.WaitFor([&] { return s.Stopped(); }, "the stop"));
  EXPECT_TRUE(NeverNonBlocking(s, "stopped"));
  s.Signal(SIGCONT);
  ASSERT_TRUE(s.WaitFor([&] { return e2e::Taken(s); }, "the terminal taken again"));
  EXPECT_TRUE(NeverNonBlocking(s, "continued"));
  EnterAndWrite(s);
  EXPECT_TRUE(NeverNonBlocking(s, "after the end"));
}

TEST_F(SharedDescriptionE2e, NeverBecomesNonBlockingAfterKill9) {
  e2e::SessionOptions options = Options({"INSTALL"});
  options.shareTerminal = true;
  PtySession& s = Start(options);
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  s.Type("abc");
  ASSERT_TRUE(s.WaitForText(30, 18, "ABC"));
  s.Signal(SIGKILL);
  ASSERT_TRUE(s.WaitForExit());
  ASSERT_EQ(s.Exit().signal, SIGKILL);
  EXPECT_TRUE(NeverNonBlocking(s, "after kill -9"));
}

struct Redirection {
  const char* name;
  const char* script;  // $0 is the program
  bool outputToFile;   // standard output ends in the file out
};

class RedirectionE2e : public E2eTest, public ::testing::WithParamInterface<Redirection> {};

// Installers log their output: the form runs on the terminal all the same, writes nothing
// to what standard output is, and the file is right.
TEST_P(RedirectionE2e, TheFormRunsOnTheTerminalAndTheFileIsRight) {
  PtySession& s = Start(InShell(Options({"INSTALL"}), GetParam().script));
  EnterAndWrite(s);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), Written);
  if (GetParam().outputToFile) {
    ASSERT_TRUE(std::filesystem::exists(WorkDir() / "out"));
    EXPECT_EQ(FileBytes(WorkDir() / "out"), "") << "the form went to standard output";
  }
  EXPECT_TRUE(e2e::GivenBack(s));
}

INSTANTIATE_TEST_SUITE_P(
    Redirections, RedirectionE2e,
    ::testing::Values(Redirection{"OutputToAFile", "\"$0\" INSTALL > out", true},
                      Redirection{"InputFromDevNull", "\"$0\" INSTALL < /dev/null", false},
                      Redirection{"OutputThroughAPipe", "\"$0\" INSTALL | cat > out", true},
                      Redirection{"AllThreeRedirected", "\"$0\" INSTALL < /dev/null > out 2> err",
                                  true},
                      Redirection{"AllThreeClosed", "\"$0\" INSTALL <&- >&- 2>&-", false}),
    [](const ::testing::TestParamInfo<Redirection>& info) { return std::string(info.param.name); });

using RedirectedReportE2e = E2eTest;

// What the program writes after it has given the terminal back is for the person at it.
TEST_F(RedirectedReportE2e, TheWriteErrorReportGoesToTheTerminalNotToStandardOutput) {
  std::filesystem::create_directory(WorkDir() / "pelu.ID");
  PtySession& s = Start(InShell(Options({"INSTALL"}), "\"$0\" INSTALL < /dev/null > out"));
  e2e::EnterLines(s, {"erste", "", "", ""});
  s.Press(Key::Enter);  // JA
  e2e::ExpectReport(s, 103);
  EXPECT_TRUE(e2e::PlainRow(s, 1, "DOS-Fehler #103 beim Schreiben aufgetreten!"));
  EXPECT_EQ(FileBytes(WorkDir() / "out"), "");
}

using NoControllingTerminalE2e = E2eTest;

// setsid gives the program a session of its own: standard input and output are still the
// terminal, but it is no longer the controlling one, and no job control could protect it.
TEST_F(NoControllingTerminalE2e, SetsidEndsWith2AndOneLineAndDrawsNothing) {
  e2e::SessionOptions options = Options();
  options.binary = "/usr/bin/setsid";
  options.arguments = {"-w", PELU_ID_BINARY, "INSTALL"};
  PtySession& s = Start(options);
  ASSERT_TRUE(s.WaitForExit());
  ASSERT_TRUE(s.Exit().exited) << "killed by signal " << s.Exit().signal;
  EXPECT_EQ(s.Exit().code, 2);
  EXPECT_EQ(s.RowText(1), "pelu-id: No controlling terminal (/dev/tty) is available.") << s.Dump();
  EXPECT_EQ(s.RowText(2), "");
  EXPECT_EQ(s.Output().find('\x1b'), std::string::npos) << "escape sequence sent";
  EXPECT_TRUE(e2e::SameModes(s.InitialModes(), s.Modes()));
}

// cron, a service: no terminal at all.
TEST_F(NoControllingTerminalE2e, WithoutAnyTerminalTheLineGoesToStandardError) {
  e2e::PlainRun run = e2e::RunWithoutTerminal(Options({"INSTALL"}));
  EXPECT_TRUE(run.status.exited);
  EXPECT_EQ(run.status.code, 2);
  EXPECT_EQ(run.err, "pelu-id: No controlling terminal (/dev/tty) is available.\n");
  EXPECT_EQ(run.out, "");
}

using OrphanedBackgroundE2e = E2eTest;

// No shell can bring the program to the foreground, so the kernel answers with EIO
// instead of a stop: one line and exit code 2 at once, never a wait or a retry.
TEST_F(OrphanedBackgroundE2e, EndsWith2AndOneLineAndDrawsNothing) {
  e2e::SessionOptions options = Options({"INSTALL"});
  options.job = e2e::Job::OrphanedBackground;
  PtySession& s = Start(options);
  ASSERT_TRUE(s.WaitForExit());
  ASSERT_TRUE(s.Exit().exited) << "killed by signal " << s.Exit().signal;
  EXPECT_EQ(s.Exit().code, 2);
  EXPECT_EQ(s.RowText(1),
            "pelu-id: In the background, and no shell can bring pelu-id to the foreground.")
      << s.Dump();
  EXPECT_EQ(s.RowText(2), "");
  EXPECT_EQ(s.Output().find('\x1b'), std::string::npos) << "escape sequence sent";
  EXPECT_TRUE(e2e::SameModes(s.InitialModes(), s.Modes()));
}

}  // namespace
