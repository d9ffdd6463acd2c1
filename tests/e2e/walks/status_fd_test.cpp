// --status-fd 3 as an installer reads it: one line for each way a run ends, in the form
// and in the unattended mode, beside the exit code.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/reports/exit_codes.h"
#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::Line;
using e2e::OldContent;
using e2e::PtySession;

constexpr char Lines[] = "lines.txt";

class StatusFdE2e : public E2eTest {
 protected:
  void SetUp() override { WriteFileBytes(WorkDir() / Lines, "abc\nb\nc\nd\n"); }
  [[nodiscard]] fs::path StatusPath() const { return statusDir_.path() / "status"; }
  [[nodiscard]] fs::path IdPath() const { return WorkDir() / "pelu.ID"; }
  [[nodiscard]] std::string Status() const { return FileBytes(StatusPath()); }

  // The program with descriptor 3 open on the status file, as a shell script gives it.
  [[nodiscard]] e2e::SessionOptions WithStatus(std::vector<std::string> arguments,
                                               const std::string& binary = PELU_ID_BINARY) const {
    std::vector<std::string> shell{"-c", "exec \"$0\" --status-fd 3 \"$@\" 3>\"$STATUS\"", binary};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    e2e::SessionOptions options = Options(shell);
    options.binary = "/bin/sh";
    options.environment.push_back("STATUS=" + StatusPath().string());
    return options;
  }

  PtySession& StartForm(std::vector<std::string> arguments) {
    PtySession& s = Start(WithStatus(std::move(arguments)));
    EXPECT_TRUE(e2e::WaitForEditor(s, 1));
    return s;
  }

  void Confirm(PtySession& s) {
    e2e::EnterLines(s, {"abc", "", "", ""});
    s.Press(Key::Enter);  // JA
  }

  void ExpectEnd(PtySession& s, int code, const std::string& status) {
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_TRUE(s.Exit().exited) << "signal " << s.Exit().signal;
    EXPECT_EQ(s.Exit().code, code);
    EXPECT_EQ(Status(), status);
  }

 private:
  TempDir statusDir_;
};

TEST_F(StatusFdE2e, FormWritten) {
  PtySession& s = StartForm({"INSTALL"});
  Confirm(s);
  ExpectEnd(s, exit_code::Done, "written\n");
  EXPECT_EQ(FileBytes(IdPath()), Line("ABC") + Line("") + Line("") + Line(""));
}

TEST_F(StatusFdE2e, FormKeptByAbbruch) {
  WriteFileBytes(IdPath(), OldContent);
  PtySession& s = StartForm({"INSTALL"});
  Confirm(s);
  ASSERT_TRUE(e2e::WaitForOverwriteQuestion(s));
  s.Press(Key::Right);
  s.Press(Key::Enter);  // ABBRUCH
  ExpectEnd(s, exit_code::Done, "kept\n");
  EXPECT_EQ(FileBytes(IdPath()), OldContent);
}

TEST_F(StatusFdE2e, FormWriteFailed) {
  fs::create_directory(IdPath());
  PtySession& s = StartForm({"INSTALL"});
  Confirm(s);
  ExpectEnd(s, exit_code::WriteError, "failed 103\n");
}

TEST_F(StatusFdE2e, FormCancelledByCtrlCAndByTheEndOfInput) {
  PtySession& cancelled = StartForm({"INSTALL"});
  cancelled.CtrlC();
  ExpectEnd(cancelled, exit_code::Break, "cancelled\n");

  // A closed terminal: the end of its input, or SIGHUP if that comes first; the line
  // says which, as the exit code does.
  fs::remove(StatusPath());
  PtySession& hungUp = StartForm({"INSTALL"});
  hungUp.HangUp();
  ASSERT_TRUE(hungUp.WaitForExit());
  ASSERT_TRUE(hungUp.Exit().exited);
  if (hungUp.Exit().code == exit_code::Break) {
    EXPECT_EQ(Status(), "cancelled\n");
  } else {
    EXPECT_EQ(hungUp.Exit().code, exit_code::SignalBase + SIGHUP);
    EXPECT_EQ(Status(), "signal 1\n");
  }
  EXPECT_FALSE(fs::exists(IdPath()));
}

TEST_F(StatusFdE2e, FormEndedBySignals) {
  for (int signal : {SIGTERM, SIGHUP, SIGUSR1}) {
    SCOPED_TRACE(signal);
    fs::remove(StatusPath());
    PtySession& s = StartForm({"INSTALL"});
    s.Signal(signal);
    ExpectEnd(s, exit_code::SignalBase + signal, "signal " + std::to_string(signal) + "\n");
  }
}

TEST_F(StatusFdE2e, FormCrashWritesItsSignalAndDiesOfIt) {
  PtySession& s = StartForm({"INSTALL"});
  s.Signal(SIGSEGV);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().signal, SIGSEGV);
  EXPECT_EQ(Status(), "signal 11\n");
  EXPECT_FALSE(s.AltScreen());
}

TEST_F(StatusFdE2e, NoTerminalUsageAndDamage) {
  // No terminal: standard input and output are no tty.
  e2e::PlainRun noTerminal = e2e::RunWithoutTerminal(WithStatus({"INSTALL"}));
  EXPECT_EQ(noTerminal.status.code, exit_code::NoTerminal) << noTerminal.err;
  EXPECT_EQ(Status(), "no-terminal\n");

  e2e::PlainRun usage = e2e::RunWithoutTerminal(WithStatus({"--from", Lines, "--bogus"}));
  EXPECT_EQ(usage.status.code, exit_code::Usage) << usage.err;
  EXPECT_EQ(Status(), "usage\n");
  EXPECT_FALSE(fs::exists(IdPath()));

  // A descriptor open only for reading would lose the line: a usage error too.
  WriteFileBytes(StatusPath(), "");
  e2e::SessionOptions readOnly =
      Options({"-c", R"(exec "$0" --status-fd 3 --from "$1" 3<"$STATUS")", PELU_ID_BINARY, Lines});
  readOnly.binary = "/bin/sh";
  readOnly.environment.push_back("STATUS=" + StatusPath().string());
  e2e::PlainRun unwritable = e2e::RunWithoutTerminal(readOnly);
  EXPECT_EQ(unwritable.status.code, exit_code::Usage);
  EXPECT_EQ(unwritable.err,
            "pelu-id: --status-fd 3: the descriptor is not open for writing (pelu-id --help "
            "shows the usage)\n");
  EXPECT_FALSE(fs::exists(IdPath()));

  const fs::path copy = DamagedProgramCopy();
  ASSERT_FALSE(copy.empty());
  // Damage is found before the usage error is.
  e2e::PlainRun damaged =
      e2e::RunWithoutTerminal(WithStatus({"--from", Lines, "--bogus"}, copy.string()));
  EXPECT_EQ(damaged.status.code, exit_code::Damaged) << damaged.err;
  EXPECT_EQ(Status(), "damaged\n");
  EXPECT_FALSE(fs::exists(IdPath()));
}

// A terminal that will not take its modes ends the form before anything is drawn, as
// one without a terminal does: the same word.
TEST_F(StatusFdE2e, TerminalThatRefusesItsModesIsNoTerminal) {
  e2e::SessionOptions options = WithStatus({"INSTALL"});
  options.environment.insert(
      options.environment.end(),
      {std::string("LD_PRELOAD=") + PELU_SYSTEM_CALL_FAULTS, "PELU_TEST_TCSETATTR_ERRNO=5",
       // a g++ sanitizer runtime would want to be loaded first
       "ASAN_OPTIONS=verify_asan_link_order=0"});
  PtySession& s = Start(options);
  ExpectEnd(s, exit_code::NoTerminal, "no-terminal\n");
}

TEST_F(StatusFdE2e, UnattendedEndings) {
  const std::string good = "abc\nb\nc\nd\n";
  const std::string sound = Line("ABC") + Line("B") + Line("C") + Line("D");
  constexpr char Folder[] = "a folder";  // pelu.ID is a folder: the write fails with 103
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string lines;
    std::string id;  // what pelu.ID holds before; empty: no file
    int code;
    std::string status;
  };
  const Case cases[] = {
      {"written", {"--from", Lines}, good, "", exit_code::Done, "written\n"},
      {"replaced",
       {"--overwrite", "--from", Lines},
       good,
       OldContent,
       exit_code::Done,
       "written\n"},
      {"exists", {"--from", Lines}, good, OldContent, exit_code::FileExists, "exists\n"},
      {"failed", {"--from", Lines}, good, Folder, exit_code::WriteError, "failed 103\n"},
      {"invalid",
       {"--from", Lines},
       "a\tc\nb\nc\nd\n",
       "",
       exit_code::BadInput,
       std::string("invalid ") + Lines + ":1:2\n"},
      {"unreadable",
       {"--from", "missing.txt"},
       "",
       "",
       exit_code::BadInput,
       "invalid missing.txt:1:1\n"},
      {"folder_missing",
       {"--directory", "missing", "--from", Lines},
       good,
       "",
       exit_code::WriteError,
       "failed 2\n"},
      {"valid", {"--check"}, "", sound, exit_code::Done, "valid\n"},
      {"damaged", {"--check"}, "", OldContent, exit_code::BadInput, "invalid pelu.ID:1:22\n"},
      {"printed", {"--print"}, "", sound, exit_code::Done, "printed\n"},
      {"help", {"--help"}, "", "", exit_code::Done, "answered\n"},
      {"version", {"--version"}, "", "", exit_code::Done, "answered\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(IdPath());
    fs::remove(StatusPath());
    WriteFileBytes(WorkDir() / Lines, c.lines);
    if (c.id == Folder) {
      fs::create_directory(IdPath());
    } else if (!c.id.empty()) {
      WriteFileBytes(IdPath(), c.id);
    }
    e2e::PlainRun run = e2e::RunWithoutTerminal(WithStatus(c.arguments));
    EXPECT_TRUE(run.status.exited);
    EXPECT_EQ(run.status.code, c.code) << run.err;
    EXPECT_EQ(Status(), c.status);
  }
}

// The new file has the name, but the folder's sync failed: a word of its own, beside
// exit code 1 and report 170.
TEST_F(StatusFdE2e, DurabilityNotConfirmedHasItsOwnWord) {
  const std::vector<std::string> faults = {std::string("LD_PRELOAD=") + PELU_SYSTEM_CALL_FAULTS,
                                           "PELU_TEST_FOLDER_FSYNC_ERRNO=5",
                                           // a g++ sanitizer runtime would want to be first
                                           "ASAN_OPTIONS=verify_asan_link_order=0"};
  e2e::SessionOptions from = WithStatus({"--from", Lines});
  from.environment.insert(from.environment.end(), faults.begin(), faults.end());
  e2e::PlainRun run = e2e::RunWithoutTerminal(from);
  EXPECT_EQ(run.status.code, exit_code::WriteError) << run.err;
  EXPECT_EQ(run.err, "pelu-id: DOS-Fehler #170 beim Schreiben aufgetreten!\n");
  EXPECT_EQ(Status(), "unconfirmed\n");
  EXPECT_EQ(FileBytes(IdPath()), Line("ABC") + Line("B") + Line("C") + Line("D"));

  fs::remove(IdPath());
  e2e::SessionOptions form = WithStatus({"INSTALL"});
  form.environment.insert(form.environment.end(), faults.begin(), faults.end());
  PtySession& s = Start(form);
  Confirm(s);
  ExpectEnd(s, exit_code::WriteError, "unconfirmed\n");
  EXPECT_EQ(FileBytes(IdPath()), Line("ABC") + Line("") + Line("") + Line(""));
}

// A name with a line end cannot break the one line: it is quoted as in the reports.
TEST_F(StatusFdE2e, InvalidNamesTheFileQuoted) {
  const std::string name = "two\nlines.txt";
  WriteFileBytes(WorkDir() / name, "a\tb\nb\nc\nd\n");
  e2e::PlainRun run = e2e::RunWithoutTerminal(WithStatus({"--from", name}));
  EXPECT_EQ(run.status.code, exit_code::BadInput);
  const std::string status = Status();
  EXPECT_EQ(status.rfind("invalid 'two'$'\\n''lines.txt':1:2\n", 0), 0U) << status;
  EXPECT_EQ(status.find('\n'), status.size() - 1) << status;
}

// The program waits in the open of a FIFO that nobody opens for writing, as /proc shows:
// its handlers are in place by then.
bool WaitsForTheFifo(pid_t pid) {
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  std::string where;
  std::getline(wchan, where);
  return where == "wait_for_partner" || where == "fifo_open";
}

// The unattended mode keeps the signals' default ends; with a status descriptor each
// writes its line first. The program waits in the open of a FIFO nobody writes to.
TEST_F(StatusFdE2e, UnattendedEndedBySignalWritesItAndDiesOfIt) {
  const fs::path fifo = WorkDir() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (int signal : {SIGTERM, SIGINT, SIGSEGV}) {
    SCOPED_TRACE(signal);
    fs::remove(StatusPath());
    e2e::SessionOptions options = WithStatus({"--from", fifo.string()});
    e2e::child::Command command(options);
    const pid_t pid = fork();
    if (pid == 0) {
      e2e::child::Exec(options, command);
    }
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + e2e::DefaultTimeout;
    while (!WaitsForTheFifo(pid) && std::chrono::steady_clock::now() < deadline) {
      usleep(1000);  // a poll of /proc: nothing to wait on
    }
    ASSERT_TRUE(WaitsForTheFifo(pid));
    kill(pid, signal);
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(wstatus)) << "exit " << WEXITSTATUS(wstatus);
    EXPECT_EQ(WTERMSIG(wstatus), signal);
    EXPECT_EQ(Status(), "signal " + std::to_string(signal) + "\n");
    EXPECT_FALSE(fs::exists(IdPath()));
  }
}

}  // namespace
