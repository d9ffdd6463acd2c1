#include "support/fake_terminal.h"

#include <gtest/gtest.h>

#include "support/changed_rows.h"

using console::KeyEvent;

KeyEvent FakeTerminal::EventFor(KeyCode key) {
  if (key >= ExtendedKeyBase) {
    return KeyEvent{KeyEvent::Kind::Extended, static_cast<std::uint8_t>(key - ExtendedKeyBase)};
  }
  return KeyEvent{KeyEvent::Kind::Character, static_cast<std::uint8_t>(key)};
}

void FakeTerminal::Type(std::string_view cp437Chars) {
  for (char c : cp437Chars) {
    arriving_.push_back(EventFor(static_cast<std::uint8_t>(c)));
  }
}

void FakeTerminal::Press(std::initializer_list<KeyCode> keys) {
  for (KeyCode key : keys) {
    arriving_.push_back(EventFor(key));
  }
}

void FakeTerminal::PressScanCode(std::uint8_t scanCode) {
  arriving_.push_back(KeyEvent{KeyEvent::Kind::Extended, scanCode});
}

void FakeTerminal::PressBreak() { arriving_.push_back(KeyEvent{KeyEvent::Kind::Break, 0}); }

void FakeTerminal::HangUp() { arriving_.push_back(KeyEvent{KeyEvent::Kind::Hangup, 0}); }

void FakeTerminal::TypeAhead(std::initializer_list<KeyCode> keys) {
  for (KeyCode key : keys) {
    typedAhead_.push_back(EventFor(key));
  }
}

void FakeTerminal::Show(const console::Screen& screen, console::RowMarks changed, int cursorColumn,
                        int cursorRow, bool brightBackground) {
  EXPECT_EQ(RowsThatDiffer(shown, screen) & ~changed, 0U) << "rows changed without their marks";
  shown = screen;
  shownChanged = changed;
  shownCursorColumn = cursorColumn;
  shownCursorRow = cursorRow;
  shownBrightBackground = brightBackground;
  ++shows;
}

KeyEvent FakeTerminal::ReadKey() {
  std::deque<KeyEvent>& source = typedAhead_.empty() ? arriving_ : typedAhead_;
  if (source.empty()) {
    throw ScriptEnded{};
  }
  KeyEvent key = source.front();
  source.pop_front();
  ++keysRead;
  return key;
}

void FakeTerminal::WriteReleased(const std::uint8_t* text, int length) {
  releasedOutput.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}
