#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/terminal.h"
#include "toolkit/keys.h"

// A terminal with scripted keys. Keys given with Type/Press arrive one per wait, after
// the screen has been shown; keys given with TypeAhead are already waiting.
class FakeTerminal final : public console::Terminal {
 public:
  // Thrown when the program waits for a key that the script does not have.
  struct ScriptEnded {};

  explicit FakeTerminal(bool colors = true) : colors_(colors) {}

  void Type(std::string_view cp437Chars);
  void Press(std::initializer_list<KeyCode> keys);
  void Press(KeyCode key) { Press({key}); }
  // A key without a character, as the PC keyboard reports it: by its scan code alone.
  void PressScanCode(std::uint8_t scanCode);
  void PressBreak();
  void HangUp();
  void TypeAhead(std::initializer_list<KeyCode> keys);

  [[nodiscard]] bool HasColors() const override { return colors_; }
  // Fails the test where a row differs from the last show and is not marked changed.
  void Show(const console::Screen& screen, console::RowMarks changed, int cursorColumn,
            int cursorRow, bool brightBackground) override;
  void Beep() override { ++beeps; }
  console::KeyEvent ReadKey() override;
  bool KeyWaiting() override { return !typedAhead_.empty(); }
  [[nodiscard]] int PendingSignal() const override { return pendingSignal; }
  void Release() override { ++releases; }
  void WriteReleased(const std::uint8_t* text, int length) override;

  // What the terminal was last told to show, and what it saw.
  console::Screen shown{};
  console::RowMarks shownChanged = 0;
  int shownCursorColumn = 0;
  int shownCursorRow = 0;
  bool shownBrightBackground = false;
  int shows = 0;
  int beeps = 0;
  int releases = 0;
  int keysRead = 0;
  std::string releasedOutput;
  // A signal the backend would have noted; the console takes it at its next look.
  int pendingSignal = 0;

 private:
  static console::KeyEvent EventFor(KeyCode key);

  bool colors_;
  std::deque<console::KeyEvent> arriving_;
  std::deque<console::KeyEvent> typedAhead_;
};
