#pragma once

#include <optional>

#include "console/terminal.h"

// The PC key of a typed character, whichever backend read it.
namespace console {

// C0 controls and DEL: Backspace and DEL are Backspace, CR and LF Enter, Ctrl-C Break.
std::optional<KeyEvent> ControlKey(char32_t ch);

// A character of U+0020 and above, other than DEL and the C1 controls.
std::optional<KeyEvent> CharacterKey(char32_t ch);

}  // namespace console
