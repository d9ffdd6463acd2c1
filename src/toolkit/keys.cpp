#include "toolkit/keys.h"

#include "console/console.h"

KeyCode ReadKeyCode() {
  std::uint8_t ch = console::ReadKeyChar();
  if (ch != 0) {
    return ch;
  }
  return static_cast<KeyCode>(ExtendedKeyBase + console::ReadKeyChar());
}
