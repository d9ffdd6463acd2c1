// Signals from outside at every key wait and during the write: the terminal is given
// back, the exit code tells the signal, and the file is the old one or the new one.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "support/id_lines.h"
#include "support/temp_dir.h"

namespace {

using e2e::Key;
using e2e::PtySession;
using namespace std::chrono_literals;

const std::string NewContent = Line("L1") + Line("L2") + Line("L3") + Line("L4");

enum class Moment {
  ColorQuestion,
  Line1,
  Line2,
  Line3,
  Line4,
  Confirmation,
  OverwriteQuestion,
  WriteNew,      // right after JA, no file before
  WriteReplace,  // right after Schreiben
};

bool DuringTheWrite(Moment m) { return m == Moment::WriteNew || m == Moment::WriteReplace; }
bool FileBefore(Moment m) { return m == Moment::OverwriteQuestion || m == Moment::WriteReplace; }

e2e::KeyWait KeyWaitOf(Moment moment) {
  switch (moment) {
    case Moment::ColorQuestion:
      return e2e::KeyWait::ColorQuestion;
    case Moment::Line1:
      return e2e::KeyWait::Line1;
    case Moment::Line2:
      return e2e::KeyWait::Line2;
    case Moment::Line3:
      return e2e::KeyWait::Line3;
    case Moment::Line4:
      return e2e::KeyWait::Line4;
    case Moment::Confirmation:
    case Moment::WriteNew:
      return e2e::KeyWait::Confirmation;
    case Moment::OverwriteQuestion:
    case Moment::WriteReplace:
      return e2e::KeyWait::OverwriteQuestion;
  }
  return e2e::KeyWait::ColorQuestion;
}

std::string Name(Moment moment) {
  if (moment == Moment::WriteNew) {
    return "WriteNew";
  }
  if (moment == Moment::WriteReplace) {
    return "WriteReplace";
  }
  return e2e::Name(KeyWaitOf(moment));
}

// Reaches the moment; for the write, sends the last Enter and returns at once.
void GoTo(PtySession& s, Moment moment) {
  e2e::GoTo(s, KeyWaitOf(moment));
  if (DuringTheWrite(moment) && !::testing::Test::HasFatalFailure()) {
    s.Press(Key::Enter);  // JA, or Schreiben
  }
}

struct Ending {
  const char* name;
  int signal;
  int code;
};
constexpr Ending Endings[] = {
    {"SIGINT", SIGINT, 255}, {"SIGTERM", SIGTERM, 128 + SIGTERM}, {"SIGHUP", SIGHUP, 128 + SIGHUP}};

struct SignalCase {
  Moment moment;
  Ending ending;
  std::chrono::microseconds delay;
};

std::ostream& operator<<(std::ostream& out, const SignalCase& c) {
  return out << Name(c.moment) << " " << c.ending.name << " after " << c.delay.count() << " us";
}

// Every moment with every ending; the Enter before the write takes a moment to arrive,
// so signals a little later meet the write itself.
std::vector<SignalCase> SignalCases() {
  std::vector<SignalCase> cases;
  for (Moment moment :
       {Moment::ColorQuestion, Moment::Line1, Moment::Line2, Moment::Line3, Moment::Line4,
        Moment::Confirmation, Moment::OverwriteQuestion, Moment::WriteNew, Moment::WriteReplace}) {
    std::vector<std::chrono::microseconds> delays = {0us};
    if (DuringTheWrite(moment)) {
      delays = {0us, 20us, 50us, 100us, 200us};
    }
    for (const Ending& ending : Endings) {
      for (std::chrono::microseconds delay : delays) {
        cases.push_back({moment, ending, delay});
      }
    }
  }
  return cases;
}

class SignalE2e : public E2eTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalE2e, TerminalGivenBackAndTheFileWholeOldOrWholeNew) {
  const auto& [moment, ending, delay] = GetParam();
  const std::filesystem::path id = WorkDir() / "pelu.ID";
  if (FileBefore(moment)) {
    WriteFileBytes(id, OldContent);
  }
  PtySession& s = Start(e2e::ArgumentsFor(KeyWaitOf(moment)));
  ASSERT_NO_FATAL_FAILURE(GoTo(s, moment));
  std::this_thread::sleep_for(delay);  // by time on purpose: the signal lands at spread moments
  s.Signal(ending.signal);
  ASSERT_TRUE(s.WaitForExit());
  ASSERT_TRUE(s.Exit().exited) << "killed by signal " << s.Exit().signal;
  const std::string stored = FileBytes(id);
  if (DuringTheWrite(moment) && s.Exit().code == 0) {
    EXPECT_EQ(stored, NewContent) << "the write came first";
  } else {
    EXPECT_EQ(s.Exit().code, ending.code);
    if (DuringTheWrite(moment)) {
      EXPECT_TRUE(stored == NewContent || stored == (FileBefore(moment) ? OldContent : ""))
          << "a part of a file: " << stored.size() << " bytes";
    } else {
      EXPECT_EQ(stored, FileBefore(moment) ? OldContent : "");
    }
  }
  std::set<std::string> entries = DirectoryEntries(WorkDir());
  if (FileBefore(moment) || !stored.empty()) {
    EXPECT_EQ(entries, std::set<std::string>{"pelu.ID"}) << "no temporary file left";
  } else {
    EXPECT_TRUE(entries.empty()) << *entries.begin();
  }
  EXPECT_FALSE(s.AltScreen()) << "the normal screen is back\n" << s.Dump();
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_TRUE(e2e::SameModes(s.InitialModes(), s.Modes()));
}

INSTANTIATE_TEST_SUITE_P(EveryMoment, SignalE2e, ::testing::ValuesIn(SignalCases()),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return Name(info.param.moment) + info.param.ending.name + "After" +
                                  std::to_string(info.param.delay.count()) + "us";
                         });

}  // namespace
