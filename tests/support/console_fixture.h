#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "console/console.h"
#include "support/fake_terminal.h"

namespace console {
// Readable in a failed comparison.
inline void PrintTo(const Window& window, std::ostream* out) {
  *out << "window (" << window.left << ", " << window.top << ")-(" << window.right << ", "
       << window.bottom << ") 0-based";
}
}  // namespace console

// Thrown in place of ending the process, with the exit code the program chose.
struct ProgramExit {
  int code;
};

// A fresh console over a scripted terminal for each test.
class ConsoleTest : public ::testing::Test {
 protected:
  explicit ConsoleTest(bool colors = true) : terminal_(std::make_unique<FakeTerminal>(colors)) {}
  void SetUp() override;
  void TearDown() override;

  FakeTerminal& terminal() { return *terminal_; }

  // The characters of the run from (x, y) of the given length, as a string of bytes.
  static std::string Chars(int x, int y, int length);
  static std::string Attrs(int x, int y, int length);
  static console::Cell CellAt(int x, int y);
  // Runs body and returns the exit code it ended the program with; fails the test when
  // it returns instead.
  template <typename Body>
  int ExitCodeOf(Body body) {
    try {
      body();
    } catch (const ProgramExit& exit) {
      return exit.code;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }

 private:
  std::unique_ptr<FakeTerminal> terminal_;
};
