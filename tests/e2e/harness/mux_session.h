#pragma once

// The real pelu-id inside a terminal multiplexer, tmux or GNU screen, with no outer
// terminal: the multiplexer is the terminal.
//
//   if (std::string missing = e2e::MissingMultiplexer(e2e::Multiplexer::Tmux); !missing.empty()) {
//     GTEST_SKIP() << missing;
//   }
//   e2e::MuxSession session({.term = "screen", .arguments = {"INSTALL"}, .workingDirectory = dir});
//   ASSERT_TRUE(session.WaitForText(20, 21, "4. Zeile:"));
//   session.Type("abc\r");
//   ...
//   ASSERT_TRUE(session.WaitForExit());
//   EXPECT_EQ(session.Exit().code, 0);
//
// Each session has its own folder with the server's socket and a clean configuration, so
// sessions run side by side and never meet the user's own. Bytes are typed into the pane
// as they are (tmux send-keys -H, screen stuff), so a test sends exactly what some
// terminal would. The screen is read with capture-pane -e -p or hardcopy; positions are
// 1-based (column, row) as in PtySession. The server and the folder go with the session,
// also when a test fails half way.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/multiplexers.h"
#include "e2e/harness/mux_screen.h"
#include "e2e/harness/pty_session.h"

namespace e2e {

struct MuxOptions {
  Multiplexer multiplexer = Multiplexer::Tmux;
  std::string term = "screen";         // tmux's default-terminal, screen's term
  std::string locale = "C.UTF-8";      // the program's LANG and LC_ALL
  std::vector<std::string> arguments;  // after the program name
  std::string workingDirectory;        // the program's; empty: the session's folder
  int rows = 25;
  int columns = 80;
  std::string binary = PELU_ID_BINARY;
  // The pane stays as the program left it after its end, to be read then.
  bool keepScreen = false;
  // tmux only: keys with modifiers sent in the extended forms whatever the program asks.
  bool extendedKeys = false;
  std::vector<std::string> environment;  // more NAME=value for the program
};

class MuxSession {
 public:
  explicit MuxSession(MuxOptions options);
  ~MuxSession();
  MuxSession(const MuxSession&) = delete;
  MuxSession& operator=(const MuxSession&) = delete;

  // The screen as last read.
  [[nodiscard]] std::string Text(int column, int row, int length) const {  // UTF-8
    return screen_.Text(column, row, length);
  }
  // Trailing blanks removed.
  [[nodiscard]] std::string RowText(int row) const { return screen_.RowText(row); }
  [[nodiscard]] std::string Dump() const;

  // Raw bytes, as if a terminal had sent them.
  void Type(std::string_view bytes);
  // tmux only: keys by tmux's names ("C-Left", "Home", "KPEnter"), as tmux encodes them
  // for the program.
  void PressKeys(const std::vector<std::string>& names);

  // Reads the screen until the predicate holds, the program has ended or the timeout
  // passes.
  ::testing::AssertionResult WaitFor(const std::function<bool()>& predicate, std::string_view what,
                                     std::chrono::milliseconds timeout = DefaultTimeout);
  ::testing::AssertionResult WaitForText(int column, int row, std::string_view utf8,
                                         std::chrono::milliseconds timeout = DefaultTimeout);
  ::testing::AssertionResult WaitForExit(std::chrono::milliseconds timeout = DefaultTimeout);
  // Until the program waits for a key with no timeout and the pane shows all it wrote.
  ::testing::AssertionResult WaitUntilIdle(std::chrono::milliseconds timeout = DefaultTimeout);
  [[nodiscard]] bool Running();
  // The program's exit code (128 + n after signal n), once it has ended.
  [[nodiscard]] ExitStatus Exit() const { return status_; }

  // The program itself, for signals and its terminal; -1 before it has started.
  [[nodiscard]] pid_t ProgramPid() const;
  void Signal(int signal) const;
  // tmux only: a format of the pane's state ("#{cursor_x}", "#{alternate_on}").
  [[nodiscard]] std::string PaneFormat(const std::string& format) const;

 private:
  bool Start();
  bool StartTmux(const std::vector<std::string>& program);
  bool StartScreen(const std::vector<std::string>& program);
  bool ReadScreen();
  void End();
  // Runs the multiplexer's own command line against this session's server.
  PlainRun Control(std::vector<std::string> arguments) const;

  MuxOptions options_;
  std::string tool_;  // the multiplexer's executable
  std::filesystem::path folder_;
  pid_t server_ = -1;
  ExitStatus status_;
  MuxScreen screen_;
};

}  // namespace e2e
