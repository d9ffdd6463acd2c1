#pragma once

#include <cstdint>
#include <optional>

#include "console/terminal.h"

// The PC key of a Windows console key event. Plain data in and out, so that the mapping
// is the same on every build and can be tested without a console.
namespace console::win32 {

// The fields of a KEY_EVENT_RECORD that decide the key.
struct ConsoleKey {
  bool keyDown;
  std::uint16_t virtualKey;
  char16_t ch;  // uChar.UnicodeChar; 0 for a key without a character
  std::uint32_t controlKeyState;
};

// Virtual keys and control key states as <windows.h> numbers them; the backend checks
// them against the header.
namespace vk {
inline constexpr std::uint16_t Cancel = 0x03;  // Ctrl-Break
inline constexpr std::uint16_t Back = 0x08;    // Backspace
inline constexpr std::uint16_t Escape = 0x1B;
inline constexpr std::uint16_t PageUp = 0x21;
inline constexpr std::uint16_t PageDown = 0x22;
inline constexpr std::uint16_t End = 0x23;
inline constexpr std::uint16_t Home = 0x24;
inline constexpr std::uint16_t Left = 0x25;
inline constexpr std::uint16_t Up = 0x26;
inline constexpr std::uint16_t Right = 0x27;
inline constexpr std::uint16_t Down = 0x28;
inline constexpr std::uint16_t Insert = 0x2D;
inline constexpr std::uint16_t Delete = 0x2E;
inline constexpr std::uint16_t F1 = 0x70;
inline constexpr std::uint16_t F12 = 0x7B;
inline constexpr std::uint16_t Menu = 0x12;  // Alt
}  // namespace vk

namespace key_state {
inline constexpr std::uint32_t RightAlt = 0x0001;
inline constexpr std::uint32_t LeftAlt = 0x0002;
inline constexpr std::uint32_t RightCtrl = 0x0004;
inline constexpr std::uint32_t LeftCtrl = 0x0008;
}  // namespace key_state

// Nothing for a key-up, a modifier alone, a key the PC keyboard lacks, a character code
// page 437 lacks, and Alt with a character (the PC gives that no character). Ctrl with
// Alt is AltGr and gives its character. Esc is 0x1B whatever the character field holds;
// Ctrl-C (read with processed input off) and Ctrl-Break are the break. The character
// that Alt and the number pad compose comes with the release of Alt.
std::optional<KeyEvent> PcKey(const ConsoleKey& key);

}  // namespace console::win32
