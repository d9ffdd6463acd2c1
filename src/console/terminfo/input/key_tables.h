#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "console/terminal.h"

// The PC key of one whole thing a terminal sends: a control byte, a typed character, or
// the escape sequence of a key (the xterm forms with and without modifiers, and those of
// rxvt, the Linux console and screen; a modifier never changes the key, so Ctrl-Left is
// Left). Nothing for what no key sends and for characters that code page 437 lacks.
namespace console {

// A CSI sequence: body is what lies between the introducer and the final byte.
std::optional<KeyEvent> CsiKey(std::span<const std::uint8_t> body, std::uint8_t final);

// An SS3 sequence likewise.
std::optional<KeyEvent> Ss3Key(std::span<const std::uint8_t> body, std::uint8_t final);

// The Linux console's F1-F5: ESC [ [ and a letter.
std::optional<KeyEvent> LinuxFunctionKey(std::uint8_t letter);

}  // namespace console
