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
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds DefaultTimeout = 5s;

// Colour of a cell as libvterm holds it: 0-255 for a palette index (0-7 the ANSI
// colours black, red, green, yellow, blue, magenta, cyan, white; 8-15 their bright
// forms), or one of these.
inline constexpr int DefaultColor = -1;  // the terminal's own, no colour was set
inline constexpr int RgbColor = -2;      // a direct colour outside the first 16

struct CellView {
  char32_t ch;  // a blank for a cell never written
  int fg;
  int bg;
  bool reverse;
  bool bold;
};

struct ExitStatus {
  bool exited = false;  // ended by exit(): code is valid
  int code = -1;
  int signal = 0;  // ended by this signal
};

enum class Key {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Enter,
  Escape,
  Backspace,
  Tab,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

struct SessionOptions {
  std::vector<std::string> arguments;    // after the program name
  std::string term = "xterm-256color";   // empty: TERM is not set
  std::string locale = "C.UTF-8";        // LANG and LC_ALL; empty: neither is set
  std::vector<std::string> environment;  // more "NAME=value"; only PATH is inherited
  std::string workingDirectory;          // empty: the current one
  int rows = 25;
  int columns = 80;
  std::optional<uid_t> uid;  // run as another user (the test must be root)
  std::optional<gid_t> gid;
  std::string binary = PELU_ID_BINARY;
};

// The process is stopped (by SIGSTOP, say), as /proc shows it.
bool ProcessStopped(pid_t pid);

class PtySession {
 public:
  explicit PtySession(SessionOptions options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // The screen as it stands after the output read so far.
  [[nodiscard]] CellView Cell(int column, int row) const;
  [[nodiscard]] std::string Text(int column, int row, int length) const;  // UTF-8
  [[nodiscard]] std::string RowText(int row) const;                       // trailing blanks removed
  [[nodiscard]] bool ScreenContains(std::string_view utf8) const;
  [[nodiscard]] int CursorColumn() const;
  [[nodiscard]] int CursorRow() const;
  [[nodiscard]] bool CursorVisible() const { return cursorVisible_; }
  [[nodiscard]] bool AltScreen() const { return altScreen_; }
  [[nodiscard]] int Rows() const { return rows_; }
  [[nodiscard]] int Columns() const { return columns_; }
  // Everything the program wrote, as raw bytes.
  [[nodiscard]] const std::string& Output() const { return output_; }
  [[nodiscard]] std::size_t BytesWritten() const { return output_.size(); }
  // The text of every row with row numbers, and the cursor.
  [[nodiscard]] std::string Dump() const;
  // Per cell the foreground and background as hex digits (16 and up: '*', default '.').
  [[nodiscard]] std::string ColorDump() const;

  // The terminal's modes (echo, canonical input ...) before the child started, and now;
  // compare them with SameModes.
  [[nodiscard]] const termios& InitialModes() const { return initialModes_; }
  [[nodiscard]] termios Modes() const;

  // Input, as a terminal would send it.
  void Type(std::string_view bytes);
  void Press(Key key);
  void CtrlC() { Type("\x03"); }
  void Signal(int signal);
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

  // Reads output until the predicate holds, the child has ended and nothing more comes,
  // or the timeout passes.
  ::testing::AssertionResult WaitFor(const std::function<bool()>& predicate, std::string_view what,
                                     std::chrono::milliseconds timeout = DefaultTimeout);
  ::testing::AssertionResult WaitForText(int column, int row, std::string_view utf8,
                                         std::chrono::milliseconds timeout = DefaultTimeout);
  ::testing::AssertionResult WaitForScreenText(std::string_view utf8,
                                               std::chrono::milliseconds timeout = DefaultTimeout);
  // Reads for the whole period and fails when the program writes anything: for keys
  // that must change nothing (a sleep by nature; keep the period short).
  ::testing::AssertionResult StaysQuiet(std::chrono::milliseconds period = 300ms);
  // Waits for the end of the child and all its output.
  ::testing::AssertionResult WaitForExit(std::chrono::milliseconds timeout = DefaultTimeout);
  [[nodiscard]] bool Running();
  // Stopped by a signal (SIGSTOP, say) and not ended since.
  [[nodiscard]] bool Stopped();
  [[nodiscard]] ExitStatus Exit() const { return status_; }

 private:
  void Pump(std::chrono::milliseconds wait);
  void Feed(const char* bytes, std::size_t length);
  void Reap(bool block);
  void SendToChild(const char* bytes, std::size_t length);
  [[nodiscard]] int OpenSlave() const;
  void FlowControl(int action);

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  bool masterOpen_ = false;  // there may be more output
  pid_t child_ = -1;
  ExitStatus status_;
  bool stopped_ = false;
  int rows_;
  int columns_;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  std::string output_;
  termios initialModes_{};

  friend struct VTermHooks;
};

::testing::AssertionResult SameModes(const termios& expected, const termios& actual);

// A run without a terminal: standard input from /dev/null, output and errors into pipes.
struct PlainRun {
  ExitStatus status;
  std::string out;
  std::string err;
};
PlainRun RunWithoutTerminal(const SessionOptions& options,
                            std::chrono::milliseconds timeout = DefaultTimeout);

// UTF-8 of one code point, for building expected texts.
std::string Utf8(char32_t ch);

}  // namespace e2e
