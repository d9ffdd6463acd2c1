#pragma once

#include <optional>

#include "console/terminal.h"

// The PC key of a typed character, and of a key with Ctrl or Alt, whichever backend read
// it.
namespace console {

// C0 controls and DEL: Backspace and DEL are Backspace, CR and LF Enter, Ctrl-C Break.
std::optional<KeyEvent> ControlKey(char32_t ch);

// A character of U+0020 and above, other than DEL and the C1 controls.
std::optional<KeyEvent> CharacterKey(char32_t ch);

// A cursor or editing key, or Backspace, with Alt (which goes first) or Ctrl, as the PC's
// enhanced keyboard codes it (INT 16h function 10h); the key as it is otherwise, also
// with Shift. Alt also on a key that has Ctrl already.
KeyEvent WithCtrlOrAlt(KeyEvent key, bool ctrl, bool alt);

}  // namespace console
