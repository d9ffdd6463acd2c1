#pragma once

// The keys a test presses by name. libvterm turns them into the bytes a terminal sends,
// in the modes the program has set (cursor keys in application mode, say).

struct VTerm;

namespace e2e {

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

// The bytes go out through the terminal's output callback.
void PressKey(VTerm* terminal, Key key);

}  // namespace e2e
