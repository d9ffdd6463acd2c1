#pragma once

// The real pelu-id in a pseudo-terminal, its output read through libvterm.
//
//   e2e::PtySession session({.arguments = {"install"}, .workingDirectory = dir});
//   ASSERT_TRUE(session.WaitForText(13, 10, "Sehen Sie"));
//   EXPECT_EQ(session.Cell(26, 13).fg, 4);  // PC blue is ANSI colour 4
//   session.CtrlC();
//   ASSERT_TRUE(session.WaitForExit());
//   EXPECT_EQ(session.Exit().code, 255);
//   EXPECT_FALSE(session.AltScreen());
//
// E2eTest (e2e_fixture.h) gives each test its own working directory and sessions that
// end with the test.
//
// Positions are 1-based (column, row), as on the PC screen. Every wait has a timeout and
// returns an AssertionResult whose failure message holds a dump of the screen, so that
// ASSERT_TRUE(session.WaitFor...) explains itself. The child is killed when the session
// ends.
//
// A wait ends as soon as its condition holds, possibly in the middle of one screen
// update: ncurses draws top to bottom and places the cursor last, so wait for the last
// thing drawn or for the cursor's place before checking the rest. Output() keeps every
// byte, for checks that something was never sent at all.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "e2e/harness/child_process.h"
#include "e2e/harness/plain_run.h"
#include "e2e/harness/terminal_keys.h"
#include "e2e/harness/terminal_screen.h"

namespace e2e {

class PtySession {
 public:
  explicit PtySession(SessionOptions options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // The screen as it stands after the output read so far.
  [[nodiscard]] CellView Cell(int column, int row) const { return screen_.Cell(column, row); }
  [[nodiscard]] std::string Text(int column, int row, int length) const {  // UTF-8
    return screen_.Text(column, row, length);
  }
  // Trailing blanks removed.
  [[nodiscard]] std::string RowText(int row) const { return screen_.RowText(row); }
  [[nodiscard]] bool ScreenContains(std::string_view utf8) const {
    return screen_.ScreenContains(utf8);
  }
  [[nodiscard]] int CursorColumn() const { return screen_.CursorColumn(); }
  [[nodiscard]] int CursorRow() const { return screen_.CursorRow(); }
  [[nodiscard]] bool CursorVisible() const { return screen_.CursorVisible(); }
  [[nodiscard]] bool AltScreen() const { return screen_.AltScreen(); }
  [[nodiscard]] bool MouseReports() const { return screen_.MouseReports(); }
  [[nodiscard]] int Rows() const { return screen_.Rows(); }
  [[nodiscard]] int Columns() const { return screen_.Columns(); }
  // Everything the program wrote, as raw bytes.
  [[nodiscard]] const std::string& Output() const { return output_; }
  [[nodiscard]] std::size_t BytesWritten() const { return output_.size(); }
  // When the last of it was read.
  [[nodiscard]] child::Clock::time_point LastRead() const { return lastRead_; }
  // The text of every row with row numbers, and the cursor.
  [[nodiscard]] std::string Dump() const { return screen_.Dump(output_.size()); }
  // Per cell the foreground and background as hex digits (16 and up: '*', default '.').
  [[nodiscard]] std::string ColorDump() const { return screen_.ColorDump(); }

  // The terminal's modes (echo, canonical input ...) before the child started, and now;
  // compare them with SameModes.
  [[nodiscard]] const termios& InitialModes() const { return initialModes_; }
  [[nodiscard]] termios Modes() const;

  // Input, as a terminal would send it.
  void Type(std::string_view bytes);
  void Press(Key key) { screen_.Press(key); }
  void CtrlC() { Type("\x03"); }
  void Signal(int signal);
  // To the terminal's foreground process group, as the terminal itself sends the signal
  // of Ctrl-Z or Ctrl-C where the program on it has those keys on.
  void SignalForeground(int signal);
  void Resize(int rows, int columns);
  void HangUp();  // closes the terminal's side

  // Another program on the same terminal meanwhile (the shell while the program is
  // stopped, say): its output lands on the screen, and it may set the modes.
  void WriteAsOtherProgram(std::string_view bytes);
  void SetModes(const termios& modes);
  // The terminal stops taking output (XOFF, a stalled link), and takes it again.
  void StopOutput();
  void ResumeOutput();
  [[nodiscard]] bool Stopped() const { return ProcessStopped(child_); }
  [[nodiscard]] pid_t Pid() const { return child_; }
  // With shareTerminal: the file status flags (F_GETFL) of the description the program
  // got as its standard input, output and error; once it has ended, as it left them.
  [[nodiscard]] int SharedTerminalFlags() const;

  // Reads output until the predicate holds, the child has ended and nothing more comes,
  // or the timeout passes.
  ::testing::AssertionResult WaitFor(const std::function<bool()>& predicate, std::string_view what,
                                     std::chrono::milliseconds timeout = DefaultTimeout);
  ::testing::AssertionResult WaitForText(int column, int row, std::string_view utf8,
                                         std::chrono::milliseconds timeout = DefaultTimeout);
  ::testing::AssertionResult WaitForScreenText(std::string_view utf8,
                                               std::chrono::milliseconds timeout = DefaultTimeout);
  // Reads output until the program can write no more by itself: it has read all that
  // was typed, waits for a key with no timeout (or is stopped, or has ended), and all it
  // wrote has been read.
  ::testing::AssertionResult WaitUntilIdle(std::chrono::milliseconds timeout = DefaultTimeout);
  // The same, and fails when the program wrote anything meanwhile: for keys and signals
  // that must change nothing.
  ::testing::AssertionResult StaysQuiet(std::chrono::milliseconds timeout = DefaultTimeout);
  // Reads output for the whole period: a pause between typed pieces, by time on purpose.
  void ReadFor(std::chrono::milliseconds period);
  // Waits for the end of the child and all its output.
  ::testing::AssertionResult WaitForExit(std::chrono::milliseconds timeout = DefaultTimeout);
  // Waits for the end of the child alone, reading its output meanwhile: helpers it left
  // behind (wine's) may hold the terminal open long after.
  ::testing::AssertionResult WaitForChildExit(std::chrono::milliseconds timeout = DefaultTimeout);
  [[nodiscard]] bool Running();
  // Stopped by a signal (SIGSTOP, say) and not ended since.
  [[nodiscard]] bool Stopped();
  // The signal of the last stop that Stopped() saw, or 0.
  [[nodiscard]] int StopSignal() const { return stopSignal_; }
  [[nodiscard]] ExitStatus Exit() const { return status_; }

 private:
  void Pump(std::chrono::milliseconds wait);
  void Feed(const char* bytes, std::size_t length);
  void Reap(bool block);
  void Ended(int wstatus);
  void SendToChild(const char* bytes, std::size_t length);
  [[nodiscard]] int OpenSlave() const;
  [[nodiscard]] bool TypedUnread() const;
  void FlowControl(int action);

  TerminalScreen screen_;
  int master_ = -1;
  bool pumping_ = false;     // inside Pump, whose terminal may answer the child
  bool masterOpen_ = false;  // there may be more output
  pid_t child_ = -1;
  ExitStatus status_;
  bool stopped_ = false;
  int stopSignal_ = 0;
  int shared_ = -1;  // the description shared with the program, while it runs
  int sharedFlagsAtEnd_ = -1;
  std::string output_;
  child::Clock::time_point lastRead_{};
  termios initialModes_{};
};

::testing::AssertionResult SameModes(const termios& expected, const termios& actual);

}  // namespace e2e
