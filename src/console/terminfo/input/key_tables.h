#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "console/terminal.h"
#include "console/typed_keys.h"

// The PC key of one whole thing a terminal sends: a control byte, a typed character, or
// the escape sequence of a key (the xterm forms with and without modifiers, and those of
// rxvt, the Linux console and screen; kitty's keyboard protocol and xterm's
// modifyOtherKeys). A key without a character takes Ctrl and Alt as the PC's enhanced
// keyboard does, Shift and the others not at all. Nothing for what no key sends and for
// characters that code page 437 lacks.
namespace console {

// Alt with a character, as the PC gives it: character 0 and a scan code for a letter or
// a digit (which the program takes for no key), the blank as itself, nothing for the rest.
std::optional<KeyEvent> AltKey(char32_t ch);

// The key with the modifiers (KeyParameters' bits): WithCtrlOrAlt; the other modifiers
// change nothing.
KeyEvent WithModifiers(KeyEvent key, int modifierBits);

// A CSI sequence: body is what lies between the introducer and the final byte.
std::optional<KeyEvent> CsiKey(std::span<const char32_t> body, char32_t final);

// An SS3 sequence likewise.
std::optional<KeyEvent> Ss3Key(std::span<const char32_t> body, char32_t final);

// The Linux console's F1-F5: ESC [ [ and a letter.
std::optional<KeyEvent> LinuxFunctionKey(char32_t letter);

}  // namespace console
