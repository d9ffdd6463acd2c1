// The program as a job of a real interactive bash: started in the background it waits,
// stopped by the kernel, without drawing, until fg brings it to the foreground; a stop
// gives the terminal back, bg leaves it stopped at its first change of the terminal, and
// fg draws everything again. Once through the pseudo-terminal harness and once in tmux.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <string_view>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/mux_session.h"
#include "support/temp_dir.h"

namespace {

using e2e::Key;
using e2e::Line;
using e2e::PtySession;

constexpr int Rows = 25;
// bash's note of each stop of the job, printed at once with set -b.
constexpr std::string_view StopNote = "[1]+  Stopped";
// How jobs -l names the job's stop: by SIGTSTP, as Ctrl-Z stops it, or by SIGTTOU, as the
// kernel stops a background job that would change the terminal (not "(signal)").
constexpr std::string_view StoppedByCtrlZ = "Stopped   ";
constexpr std::string_view StoppedAtTheTerminal = "Stopped (tty output)";

const std::string Written = Line("ERSTE") + Line("ZWEITE") + Line("") + Line("");

// Job notes right away, no history file, and the program under a short name, so that
// bash's notes stay on one row.
std::string ShellSetup() {
  return std::string("set -b; unset HISTFILE; p='") + PELU_ID_BINARY + "'\r";
}

std::vector<std::string> InteractiveBash() { return {"--norc", "--noprofile", "-i"}; }

template <typename Session>
int RowsWith(const Session& s, std::string_view text) {
  int count = 0;
  for (int row = 1; row <= Rows; ++row) {
    count += s.RowText(row).find(text) != std::string::npos ? 1 : 0;
  }
  return count;
}

template <typename Session>
::testing::AssertionResult WaitForRows(Session& s, std::string_view text, int count) {
  return s.WaitFor([&] { return RowsWith(s, text) == count; },
                   std::to_string(count) + " rows with \"" + std::string(text) + '"');
}

// The process id in bash's "[1] 4711" after a start with &.
template <typename Session>
pid_t JobPid(const Session& s) {
  for (int row = 1; row <= Rows; ++row) {
    std::string text = s.RowText(row);
    if (text.rfind("[1] ", 0) == 0 && text.size() > 4 &&
        text.find_first_not_of("0123456789", 4) == std::string::npos) {
      return static_cast<pid_t>(std::stoi(text.substr(4)));
    }
  }
  return -1;
}

// A row of jobs -l on the job: "[1]+  4711 " (the number right-aligned) and the state.
bool JobsLine(const std::string& row, std::string_view state) {
  constexpr std::string_view start = "[1]+ ";
  if (row.rfind(start, 0) != 0) {
    return false;
  }
  std::size_t digits = row.find_first_not_of(' ', start.size());
  std::size_t space = row.find_first_not_of("0123456789", digits);
  return digits != std::string::npos && space != std::string::npos && space > digits &&
         row[space] == ' ' && row.compare(space + 1, state.size(), state) == 0;
}

// After bash's notes-th stop note, jobs -l names the stop, the lines-th time with that
// name.
template <typename Session>
::testing::AssertionResult WaitForStop(Session& s, int notes, std::string_view state, int lines) {
  ::testing::AssertionResult noted = WaitForRows(s, StopNote, notes);
  if (!noted) {
    return noted;
  }
  s.Type("jobs -l\r");
  return s.WaitFor(
      [&] {
        int count = 0;
        for (int row = 1; row <= Rows; ++row) {
          count += JobsLine(s.RowText(row), state) ? 1 : 0;
        }
        return count == lines;
      },
      "jobs -l: " + std::string(state) + " for the " + std::to_string(lines) + ". time");
}

template <typename Session>
::testing::AssertionResult WaitForLineEditor(Session& s, int line) {
  return s.WaitForText(20, 17 + line, std::to_string(line) + ". Zeile:");
}

// In the form: the first line typed (part of it before, part after a stop), the second,
// two empty ones, JA.
template <typename Session>
void FinishForm(Session& s) {
  s.Type("te\r");
  s.Type("zweite\r\r\r");
  ASSERT_TRUE(s.WaitForText(29, 10, "   Stimmt diese Eingabe?"));
  s.Type("\r");  // JA
}

// The program's end as bash sees it.
template <typename Session>
void ExpectEndedWith0(Session& s) {
  // Typed before the shell reads again, the line would go to the ending program.
  ASSERT_TRUE(s.WaitUntilIdle());
  s.Type("echo \"rc=$?\"\r");
  ASSERT_TRUE(s.WaitFor([&] { return RowsWith(s, "rc=0") == 1; }, "rc=0 from the shell"));
}

class BashJobE2e : public E2eTest {
 protected:
  // An interactive bash in the terminal, set up to start the program as $p.
  PtySession& StartShell() {
    e2e::SessionOptions options = Options();
    options.binary = "/bin/bash";
    options.arguments = InteractiveBash();
    PtySession& s = Start(options);
    s.Type(ShellSetup());
    return s;
  }
};

TEST_F(BashJobE2e, StartedInTheBackgroundItWaitsUntilFgAndThenRunsTheForm) {
  PtySession& s = StartShell();
  const std::size_t before = s.Output().size();
  s.Type("\"$p\" INSTALL &\r");
  ASSERT_TRUE(WaitForStop(s, 1, StoppedAtTheTerminal, 1));
  EXPECT_FALSE(s.AltScreen());
  EXPECT_EQ(s.Output().find("\x1b[?1049h", before), std::string::npos)
      << "the screen was taken in the background";
  EXPECT_EQ(RowsWith(s, "Zeile:"), 0) << "the form was drawn in the background";

  s.Type("fg\r");
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  EXPECT_TRUE(s.AltScreen());
  s.Type("ers");
  FinishForm(s);
  ASSERT_TRUE(s.WaitFor([&] { return !s.AltScreen(); }, "the shell's screen back"));
  ExpectEndedWith0(s);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), Written);
}

TEST_F(BashJobE2e, StopBgAndFgBringTheFormBackWithWhatWasTyped) {
  PtySession& s = StartShell();
  s.Type("\"$p\" INSTALL\r");
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  s.Type("ers");
  ASSERT_TRUE(s.WaitForText(30, 18, "ERS"));

  // Ctrl-Z: the form reads keys raw, so the terminal's signal comes from here.
  s.SignalForeground(SIGTSTP);
  ASSERT_TRUE(WaitForStop(s, 1, StoppedByCtrlZ, 1));
  EXPECT_FALSE(s.AltScreen()) << "the terminal given back";
  EXPECT_TRUE(s.CursorVisible());

  const std::size_t stopped = s.Output().size();
  s.Type("bg\r");
  ASSERT_TRUE(WaitForStop(s, 2, StoppedAtTheTerminal, 1)) << "bg: stopped again, by the kernel";
  EXPECT_FALSE(s.AltScreen());
  EXPECT_EQ(s.Output().find("\x1b[?1049h", stopped), std::string::npos)
      << "the screen was taken in the background";

  s.Type("fg\r");
  ASSERT_TRUE(s.WaitForText(30, 18, "ERS"));
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  ASSERT_TRUE(s.WaitForText(20, 21, "4. Zeile:")) << "the whole form drawn again";
  FinishForm(s);
  ASSERT_TRUE(s.WaitFor([&] { return !s.AltScreen(); }, "the shell's screen back"));
  ExpectEndedWith0(s);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), Written);
}

using TmuxBashJobE2e = E2eTest;

// The same walk in a tmux pane, whose bash keeps the jobs.
TEST_F(TmuxBashJobE2e, BackgroundStartFgStopBgFgAndTheFileIsRight) {
  if (std::string missing = e2e::MissingMultiplexer(e2e::Multiplexer::Tmux); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  e2e::MuxSession s({.term = "tmux-256color",
                     .arguments = InteractiveBash(),
                     .workingDirectory = WorkDir().string(),
                     .binary = "/bin/bash"});
  s.Type(ShellSetup());
  s.Type("\"$p\" INSTALL &\r");
  ASSERT_TRUE(WaitForStop(s, 1, StoppedAtTheTerminal, 1));
  const pid_t job = JobPid(s);
  ASSERT_GT(job, 0) << s.Dump();
  EXPECT_EQ(RowsWith(s, "Zeile:"), 0) << "the form was drawn in the background";

  s.Type("fg\r");
  ASSERT_TRUE(WaitForLineEditor(s, 1));
  s.Type("ers");
  ASSERT_TRUE(s.WaitForText(30, 18, "ERS"));
  kill(-job, SIGTSTP);  // Ctrl-Z
  ASSERT_TRUE(WaitForStop(s, 2, StoppedByCtrlZ, 1));
  EXPECT_EQ(RowsWith(s, "Zeile:"), 0) << "the pane given back";

  s.Type("bg\r");
  ASSERT_TRUE(WaitForStop(s, 3, StoppedAtTheTerminal, 2)) << "bg: stopped again, by the kernel";
  EXPECT_EQ(RowsWith(s, "Zeile:"), 0) << "the form was drawn in the background";

  s.Type("fg\r");
  ASSERT_TRUE(s.WaitForText(30, 18, "ERS"));
  ASSERT_TRUE(WaitForLineEditor(s, 4)) << "the whole form drawn again";
  FinishForm(s);
  ASSERT_TRUE(s.WaitFor([&] { return RowsWith(s, "Zeile:") == 0; }, "the shell's screen back"));
  ExpectEndedWith0(s);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), Written);
  s.Type("exit\r");
  ASSERT_TRUE(s.WaitForExit());
}

}  // namespace
