// Signals from outside at every key wait and during the write: the terminal is given
// back, the exit code tells the signal, and the file is the old one or the new one.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/temp_dir.h"
#include "e2e/e2e_fixture.h"
#include "e2e/form_steps.h"

namespace {

using e2e::Key;
using e2e::Line;
using e2e::OldContent;
using e2e::PtySession;
using namespace std::chrono_literals;

const std::string NewContent = Line("L1") + Line("L2") + Line("L3") + Line("L4");

enum class Moment {
  ColourQuestion,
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
    case Moment::ColourQuestion:
      return e2e::KeyWait::ColourQuestion;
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
  return e2e::KeyWait::ColourQuestion;
}

std::string Name(Moment moment) {
  if (moment == Moment::WriteNew) {
    return "write_new";
  }
  if (moment == Moment::WriteReplace) {
    return "write_replace";
  }
  std::string name = e2e::Name(KeyWaitOf(moment));
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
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

class SignalE2e : public E2eTest, public ::testing::WithParamInterface<Moment> {};

TEST_P(SignalE2e, TerminalGivenBackAndTheFileWholeOldOrWholeNew) {
  const Moment moment = GetParam();
  const std::filesystem::path id = WorkDir() / "pelu.ID";
  // The Enter before the write takes a moment to arrive; later signals meet the write.
  std::vector<std::chrono::microseconds> delays = {0us};
  if (DuringTheWrite(moment)) {
    delays = {0us, 20us, 50us, 100us, 200us};
  }
  for (const Ending& e : Endings) {
    for (std::chrono::microseconds delay : delays) {
      SCOPED_TRACE(std::string(e.name) + " after " + std::to_string(delay.count()) + " us");
      std::filesystem::remove(id);
      if (FileBefore(moment)) {
        WriteFileBytes(id, OldContent);
      }
      PtySession& s = Start(e2e::ArgumentsFor(KeyWaitOf(moment)));
      GoTo(s, moment);
      if (::testing::Test::HasFatalFailure()) {
        return;
      }
      std::this_thread::sleep_for(delay);
      s.Signal(e.signal);
      ASSERT_TRUE(s.WaitForExit());
      ASSERT_TRUE(s.Exit().exited) << "killed by signal " << s.Exit().signal;
      const std::string stored = FileBytes(id);
      if (DuringTheWrite(moment) && s.Exit().code == 0) {
        EXPECT_EQ(stored, NewContent) << "the write came first";
      } else {
        EXPECT_EQ(s.Exit().code, e.code);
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
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMoment, SignalE2e,
                         ::testing::Values(Moment::ColourQuestion, Moment::Line1, Moment::Line2,
                                           Moment::Line3, Moment::Line4, Moment::Confirmation,
                                           Moment::OverwriteQuestion, Moment::WriteNew,
                                           Moment::WriteReplace),
                         [](const ::testing::TestParamInfo<Moment>& info) {
                           return Name(info.param);
                         });

}  // namespace
