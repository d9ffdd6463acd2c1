// Every signal whose default ends the process ends the program through the same restore
// as any end, with 128 + n; a crash puts the tty back and dies of its signal; SIGPIPE and
// SIGXFSZ change nothing; a signal during the file's write waits for the write and its
// report.

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <string>
#include <vector>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/given_back.h"
#include "support/temp_dir.h"

namespace {

using e2e::Key;
using e2e::KeyWait;
using e2e::Line;
using e2e::OldContent;
using e2e::PtySession;
using namespace std::chrono_literals;

const std::string NewContent = Line("L1") + Line("L2") + Line("L3") + Line("L4");

struct Ending {
  std::string name;
  int signal;
  int code;
};

Ending Ended(const char* name, int signal) { return {name, signal, 128 + signal}; }

// Ended with 128 + n; SIGINT, SIGTERM and SIGHUP at every wait have tests of their own.
std::vector<Ending> OtherEndings() {
  return {
      Ended("SIGQUIT", SIGQUIT),   Ended("SIGUSR1", SIGUSR1),         Ended("SIGUSR2", SIGUSR2),
      Ended("SIGALRM", SIGALRM),   Ended("SIGVTALRM", SIGVTALRM),     Ended("SIGPROF", SIGPROF),
      Ended("SIGPOLL", SIGPOLL),   Ended("SIGSTKFLT", SIGSTKFLT),     Ended("SIGPWR", SIGPWR),
      Ended("SIGRTMIN", SIGRTMIN), Ended("SIGRTMIN_5", SIGRTMIN + 5), Ended("SIGRTMAX", SIGRTMAX)};
}

const std::vector<KeyWait> KeyWaits = {KeyWait::ColorQuestion,
                                       KeyWait::Line1,
                                       KeyWait::Line2,
                                       KeyWait::Line3,
                                       KeyWait::Line4,
                                       KeyWait::Confirmation,
                                       KeyWait::OverwriteQuestion};

class EndingSignalE2e : public E2eTest,
                        public ::testing::WithParamInterface<std::tuple<Ending, KeyWait>> {};

TEST_P(EndingSignalE2e, AtAKeyWaitRestoresTheTerminalAndEndsWith128PlusN) {
  const auto& [ending, wait] = GetParam();
  const std::filesystem::path id = WorkDir() / "pelu.ID";
  const bool previous = wait == KeyWait::OverwriteQuestion;
  if (previous) {
    WriteFileBytes(id, OldContent);
  }
  PtySession& s = Start(e2e::ArgumentsFor(wait));
  e2e::GoTo(s, wait);
  if (HasFatalFailure()) {
    return;
  }
  s.Signal(ending.signal);
  ASSERT_TRUE(s.WaitForExit(2s));
  ASSERT_TRUE(s.Exit().exited) << "killed by signal " << s.Exit().signal;
  EXPECT_EQ(s.Exit().code, ending.code);
  EXPECT_TRUE(e2e::GivenBack(s));
  EXPECT_TRUE(e2e::BlankFrom(s, 1));
  EXPECT_EQ(FileBytes(id), previous ? OldContent : "");
  EXPECT_EQ(e2e::IdFiles(WorkDir()),
            previous ? std::set<std::string>{"pelu.ID"} : std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EverySignalAtEveryWait, EndingSignalE2e,
                         ::testing::Combine(::testing::ValuesIn(OtherEndings()),
                                            ::testing::ValuesIn(KeyWaits)),
                         [](const ::testing::TestParamInfo<std::tuple<Ending, KeyWait>>& info) {
                           return std::get<0>(info.param).name + "_" +
                                  e2e::Name(std::get<1>(info.param));
                         });

struct Crash {
  const char* name;
  int signal;
};

class CrashSignalE2e : public E2eTest,
                       public ::testing::WithParamInterface<std::tuple<Crash, KeyWait>> {};

// The shell's report and a core stay as they are: the program dies of the signal itself,
// but the tty is in its modes again and the alternate screen is left.
TEST_P(CrashSignalE2e, PutsTheTtyBackAndDiesOfTheSameSignal) {
  const auto& [crash, wait] = GetParam();
  PtySession& s = Start(e2e::ArgumentsFor(wait));
  e2e::GoTo(s, wait);
  if (HasFatalFailure()) {
    return;
  }
  s.Signal(crash.signal);
  ASSERT_TRUE(s.WaitForExit(2s));
  EXPECT_FALSE(s.Exit().exited) << "exit code " << s.Exit().code;
  EXPECT_EQ(s.Exit().signal, crash.signal);
  EXPECT_TRUE(e2e::GivenBack(s));
  EXPECT_EQ(e2e::IdFiles(WorkDir()), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    EveryCrash, CrashSignalE2e,
    ::testing::Combine(::testing::Values(Crash{"SIGSEGV", SIGSEGV}, Crash{"SIGBUS", SIGBUS},
                                         Crash{"SIGFPE", SIGFPE}, Crash{"SIGILL", SIGILL},
                                         Crash{"SIGABRT", SIGABRT}),
                       ::testing::Values(KeyWait::Line2, KeyWait::Confirmation)),
    [](const ::testing::TestParamInfo<std::tuple<Crash, KeyWait>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + e2e::Name(std::get<1>(info.param));
    });

using IgnoredSignalE2e = E2eTest;

// A failed write reports EPIPE or EFBIG; the signals themselves change nothing.
TEST_F(IgnoredSignalE2e, SigpipeAndSigxfszChangeNothing) {
  PtySession& s = Start({"INSTALL"});
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  s.Type("a");
  ASSERT_TRUE(s.WaitForText(30, 18, "A"));
  ASSERT_TRUE(s.WaitUntilIdle());
  for (int signal : {SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(signal);
    s.Signal(signal);
    EXPECT_TRUE(s.StaysQuiet());
    ASSERT_TRUE(s.Running());
  }
  e2e::EnterLines(s, {"b", "c", "d", "e"});
  ASSERT_NO_FATAL_FAILURE(e2e::WriteAndWaitForExit(s, false));
  EXPECT_EQ(s.Exit().code, 0);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), Line("AB") + Line("C") + Line("D") + Line("E"));
}

struct DuringWrite {
  Ending ending;
  bool fails;  // the write fails: its report comes first
};

class SignalDuringWriteE2e : public E2eTest, public ::testing::WithParamInterface<DuringWrite> {};

// The signal arrives in the middle of the file's operation (at its fsync): the operation
// is finished or rolled back, its report written whole, and then the signal ends the
// program.
TEST_P(SignalDuringWriteE2e, FinishesTheFileAndItsReportFirst) {
  const DuringWrite c = GetParam();
  for (bool previous : {false, true}) {
    SCOPED_TRACE(previous ? "file there" : "no file");
    const std::filesystem::path id = WorkDir() / "pelu.ID";
    std::filesystem::remove(id);
    if (previous) {
      WriteFileBytes(id, OldContent);
    }
    e2e::SessionOptions options = Options({"INSTALL"});
    options.environment = {std::string("LD_PRELOAD=") + PELU_SYSTEM_CALL_FAULTS,
                           "PELU_TEST_FSYNC_SIGNAL=" + std::to_string(c.ending.signal),
                           // a g++ sanitizer runtime would want to be loaded first
                           "ASAN_OPTIONS=verify_asan_link_order=0"};
    if (c.fails) {
      options.environment.push_back("PELU_TEST_FSYNC_ERRNO=" + std::to_string(EIO));
    }
    PtySession& s = Start(options);
    e2e::EnterLines(s, {"l1", "l2", "l3", "l4"});
    ASSERT_NO_FATAL_FAILURE(e2e::WriteAndWaitForExit(s, previous));
    ASSERT_TRUE(s.Exit().exited) << "killed by signal " << s.Exit().signal;
    EXPECT_EQ(s.Exit().code, c.ending.code);
    EXPECT_TRUE(e2e::GivenBack(s));
    int below = 1;
    if (c.fails) {
      EXPECT_TRUE(e2e::PlainRow(s, 1, "DOS-Fehler #160 beim Schreiben aufgetreten!"));
      below = 2;
    }
    if (c.ending.signal == SIGINT && s.RowText(below) == "^C") {
      ++below;  // the break's mark, if any, after the report
    }
    EXPECT_TRUE(e2e::BlankFrom(s, below));
    EXPECT_EQ(FileBytes(id), c.fails ? (previous ? OldContent : "") : NewContent);
    EXPECT_EQ(e2e::IdFiles(WorkDir()),
              c.fails && !previous ? std::set<std::string>{} : std::set<std::string>{"pelu.ID"})
        << "no temporary file left";
  }
}

std::vector<DuringWrite> DuringWriteCases() {
  std::vector<Ending> endings = {{"SIGINT", SIGINT, 255},   Ended("SIGTERM", SIGTERM),
                                 Ended("SIGHUP", SIGHUP),   Ended("SIGQUIT", SIGQUIT),
                                 Ended("SIGUSR1", SIGUSR1), Ended("SIGRTMIN", SIGRTMIN)};
  std::vector<DuringWrite> cases;
  for (const Ending& ending : endings) {
    cases.push_back({ending, false});
    cases.push_back({ending, true});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EverySignalKind, SignalDuringWriteE2e,
                         ::testing::ValuesIn(DuringWriteCases()),
                         [](const ::testing::TestParamInfo<DuringWrite>& info) {
                           return info.param.ending.name +
                                  (info.param.fails ? "_failed" : "_stored");
                         });

}  // namespace
