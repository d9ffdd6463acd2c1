#pragma once

// The message box opened over a patterned screen, with every role its own attribute.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "console/console.h"
#include "support/console_fixture.h"
#include "support/screen_pattern.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/keys.h"
#include "toolkit/message_box.h"

// Every role its own attribute, so that each cell shows which role painted it.
inline constexpr DialogColorSet Roles{.FrameAttr = 0x10,
                                      .ButtonBoxAttr = 0x21,
                                      .ExclamationAttr = 0x32,
                                      .QuestionAttr = 0x43,
                                      .StopAttr = 0x54,
                                      .FrownAttr = 0x65,
                                      .SmileAttr = 0x76,
                                      .MessageAttr = 0x17,
                                      .SelectedButtonAttr = 0x28,
                                      .ButtonAttr = 0x39};

inline constexpr int TextColumn = 29;

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) {
    s.push_back(static_cast<char>(b));
  }
  return s;
}

inline std::string Repeat(int count, int ch) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(ch));
}

class MessageBoxTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    SetDialogColors(Roles);
    FillPattern();
  }

  // Opens the box and stops it where it first waits for a key; the screen then shows it.
  void OpenUntilWaiting(std::int16_t icon, const std::string& text, std::int16_t defaultButton,
                        const std::string& labels, std::initializer_list<KeyCode> keys = {}) {
    terminal().Press(keys);
    EXPECT_THROW(MessageBox(icon, ByteString(text), defaultButton, ByteString(labels)),
                 FakeTerminal::ScriptEnded);
  }

  std::string ShownChars(int x, int y, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) {
      s.push_back(static_cast<char>(Shown(x + i, y).ch));
    }
    return s;
  }
  std::string ShownAttrs(int x, int y, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) {
      s.push_back(static_cast<char>(Shown(x + i, y).attr));
    }
    return s;
  }
  // What the terminal showed when the program last waited for a key.
  console::Cell Shown(int x, int y) {
    return terminal().shown[static_cast<std::size_t>(console::CellIndex(x, y))];
  }
  // The text row from column 29 to the right border's left neighbour.
  std::string TextRow(int row) { return ShownChars(TextColumn, row, 33); }
};
