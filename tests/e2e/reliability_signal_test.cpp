// Signals from outside at every key wait and during the write: the terminal is given
// back, the exit code tells the signal, and the file is the old one or the new one.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/temp_dir.h"
#include "e2e/e2e_fixture.h"

namespace {

using e2e::Key;
using e2e::PtySession;
using namespace std::chrono_literals;

const std::string OldContent = "OLD CONTENT, NOT OURS\r\n";

std::string Line(const std::string& text) {
  return text + std::string(32 - text.size(), ' ') + "\r\n";
}

const std::string NewContent = Line("L1") + Line("L2") + Line("L3") + Line("L4");

::testing::AssertionResult WaitForColourQuestion(PtySession& s) {
  return s.WaitFor(
      [&] {
        return s.Text(13, 10, 9) == "Sehen Sie" && s.Cell(56, 14).ch != U' ' &&
               s.CursorColumn() == 66 && s.CursorRow() == 10;
      },
      "the colour question");
}

::testing::AssertionResult WaitForEditor(PtySession& s, int line) {
  int row = 17 + line;
  return s.WaitFor(
      [&] {
        return s.Text(20, row, 9) == std::to_string(line) + ". Zeile:" && s.CursorRow() == row &&
               s.CursorVisible();
      },
      "the editor of line " + std::to_string(line));
}

::testing::AssertionResult WaitForBox(PtySession& s, int row, const std::string& text) {
  // The buttons are drawn last.
  return s.WaitFor(
      [&] { return s.Text(29, row, 27).rfind(text, 0) == 0 && s.Cell(62, 17).ch != U' '; }, text);
}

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

const char* Name(Moment moment) {
  switch (moment) {
    case Moment::ColourQuestion:
      return "colour_question";
    case Moment::Line1:
      return "line_1";
    case Moment::Line2:
      return "line_2";
    case Moment::Line3:
      return "line_3";
    case Moment::Line4:
      return "line_4";
    case Moment::Confirmation:
      return "confirmation";
    case Moment::OverwriteQuestion:
      return "overwrite_question";
    case Moment::WriteNew:
      return "write_new";
    case Moment::WriteReplace:
      return "write_replace";
  }
  return "?";
}

bool DuringTheWrite(Moment m) { return m == Moment::WriteNew || m == Moment::WriteReplace; }
bool FileBefore(Moment m) { return m == Moment::OverwriteQuestion || m == Moment::WriteReplace; }

// Reaches the moment; for the write, sends the last Enter and returns at once.
void GoTo(PtySession& s, Moment moment) {
  if (moment == Moment::ColourQuestion) {
    ASSERT_TRUE(WaitForColourQuestion(s));
    return;
  }
  int lines = moment >= Moment::Confirmation ? 4 : static_cast<int>(moment) - 1;
  for (int line = 1; line <= lines; ++line) {
    ASSERT_TRUE(WaitForEditor(s, line));
    s.Type("l");
    s.Type(std::to_string(line));
    s.Press(Key::Enter);
  }
  if (moment < Moment::Confirmation) {
    ASSERT_TRUE(WaitForEditor(s, lines + 1));
    s.Type("x");
    ASSERT_TRUE(s.WaitForText(30, 18 + lines, "X"));
    return;
  }
  ASSERT_TRUE(WaitForBox(s, 10, "   Stimmt diese Eingabe?"));
  if (moment == Moment::Confirmation) {
    return;
  }
  s.Press(Key::Enter);  // JA
  if (moment == Moment::WriteNew) {
    return;
  }
  ASSERT_TRUE(WaitForBox(s, 11,
                         "\xC3\x9C"
                         "berschreiben oder Abbruch?"));
  if (moment == Moment::WriteReplace) {
    s.Press(Key::Enter);  // Schreiben
  }
}

struct Ending {
  const char* name;
  int signal;
  int code;
};
constexpr Ending Endings[] = {
    {"SIGINT", SIGINT, 255}, {"SIGTERM", SIGTERM, 128 + SIGTERM}, {"SIGHUP", SIGHUP, 128 + SIGHUP}};

using e2e::SessionOptions;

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
      SessionOptions options = Options();
      if (moment != Moment::ColourQuestion) {
        options.arguments = {"INSTALL"};
      }
      PtySession& s = Start(options);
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
                           return std::string(Name(info.param));
                         });

}  // namespace
