#include <gtest/gtest.h>

#include <csignal>

#include "console/console.h"
#include "support/console_fixture.h"

namespace {

using ConsoleInput = ConsoleTest;

TEST_F(ConsoleInput, AKeyWithoutCharacterGivesZeroThenItsScanCode) {
  terminal().Press({KeyDelete, 'a'});
  EXPECT_EQ(console::ReadKeyChar(), 0);
  EXPECT_TRUE(console::KeyWaiting()) << "the scan code waits";
  EXPECT_EQ(console::ReadKeyChar(), 83);
  EXPECT_EQ(console::ReadKeyChar(), 'a');
}

TEST_F(ConsoleInput, ShowsTheScreenAndCursorBeforeWaiting) {
  console::MoveCursor(13, 10);
  console::WriteText("Q");
  terminal().Type("j");
  console::ReadKeyChar();
  EXPECT_EQ(terminal().shows, 1);
  EXPECT_EQ(terminal().shown[console::CellIndex(13, 10)].ch, 'Q');
  EXPECT_EQ(terminal().shownCursorColumn, 14);
  EXPECT_EQ(terminal().shownCursorRow, 10);
}

TEST_F(ConsoleInput, TypedAheadKeysAreShownOnlyOnceNoneIsLeft) {
  terminal().TypeAhead({'a'});
  terminal().Type("w");
  EXPECT_EQ(console::ReadKeyChar(), 'a');
  EXPECT_EQ(terminal().shows, 1) << "the first screen comes up even with keys waiting";

  // Each key read is echoed before the next read, as an editor would.
  terminal().TypeAhead({'x', 'y', KeyDelete});
  struct Read {
    const char* echo;
    std::uint8_t key;
  };
  for (Read read : {Read{"", 'x'}, Read{"x", 'y'}, Read{"y", 0}, Read{"", 83}}) {
    console::WriteText(read.echo);
    EXPECT_EQ(console::ReadKeyChar(), read.key);
    EXPECT_EQ(terminal().shows, 1) << "nothing is shown while keys are waiting";
  }
  console::WriteText("z");
  EXPECT_EQ(console::ReadKeyChar(), 'w');
  EXPECT_EQ(terminal().shows, 2);
  for (int column = 1; column <= 3; ++column) {
    EXPECT_EQ(terminal().shown[console::CellIndex(column, 1)].ch, "xyz"[column - 1]);
  }
  EXPECT_EQ(terminal().shownCursorColumn, 4);
}

TEST_F(ConsoleInput, KeyWaitingCountsTypedAheadKeysAndTakesNone) {
  EXPECT_FALSE(console::KeyWaiting());
  terminal().TypeAhead({'x'});
  EXPECT_TRUE(console::KeyWaiting());
  EXPECT_TRUE(console::KeyWaiting());
  EXPECT_EQ(console::ReadKeyChar(), 'x');
  EXPECT_FALSE(console::KeyWaiting());
}

TEST_F(ConsoleInput, BreakGivesTheTerminalBackWritesTheMarkAndEndsWith255) {
  terminal().PressBreak();
  EXPECT_EQ(ExitCodeOf([] { console::ReadKeyChar(); }), 255);
  EXPECT_EQ(terminal().releases, 1);
  EXPECT_EQ(terminal().releasedOutput, "^C\r\n");
}

TEST_F(ConsoleInput, HangUpEndsLikeABreak) {
  terminal().HangUp();
  EXPECT_EQ(ExitCodeOf([] { console::ReadKeyChar(); }), 255);
  EXPECT_EQ(terminal().releases, 1);
}

TEST_F(ConsoleInput, SignalsEndAtTheNextOutputOrKeyRead) {
  struct Case {
    int signal;
    int exitCode;
    const char* mark;
  };
  for (Case c : {Case{SIGINT, 255, "^C\r\n"}, Case{SIGTERM, 128 + SIGTERM, ""},
                 Case{SIGHUP, 128 + SIGHUP, ""}, Case{SIGQUIT, 128 + SIGQUIT, ""}}) {
    console::Start(terminal());
    terminal().releasedOutput.clear();
    terminal().pendingSignal = c.signal;
    EXPECT_EQ(ExitCodeOf([] { console::WriteText("x"); }), c.exitCode) << c.signal;
    EXPECT_EQ(terminal().releasedOutput, c.mark);
    EXPECT_EQ(ExitCodeOf([] { console::ReadKeyChar(); }), c.exitCode) << c.signal;
  }
}

TEST_F(ConsoleInput, EndProgramShowsTheLastScreenAndReleasesOnce) {
  terminal().Type("x");
  console::ReadKeyChar();
  console::WriteText("end");
  EXPECT_EQ(ExitCodeOf([] { console::EndProgram(0); }), 0);
  EXPECT_EQ(terminal().shown[0].ch, 'e');
  EXPECT_EQ(terminal().releases, 1);
}

}  // namespace

namespace {

// A signal that comes while the report is written after the end waits for the report.
TEST_F(ConsoleInput, ASignalDuringTheReportEndsOnlyAfterItWhole) {
  terminal().Type("x");
  console::ReadKeyChar();
  console::SetVideoMode(console::StartupVideoMode());
  ASSERT_EQ(terminal().releases, 1);
  terminal().pendingSignal = SIGTERM;
  console::WriteText("DOS-Fehler #");
  console::WriteText("101");
  console::WriteLine(" beim Schreiben aufgetreten!");
  EXPECT_EQ(terminal().releasedOutput, "DOS-Fehler #101 beim Schreiben aufgetreten!\r\n");
  EXPECT_EQ(ExitCodeOf([] { console::EndProgram(1); }), 128 + SIGTERM);
  EXPECT_EQ(terminal().releases, 1);
}

}  // namespace
