#pragma once

#include <cstdint>

#include "console/terminal.h"

// The keys of the PC keyboard as the console takes them: a scan code for a key without a
// character, the character otherwise.
namespace console::pc_key {

constexpr KeyEvent Scan(std::uint8_t code) { return KeyEvent{KeyEvent::Kind::Extended, code}; }
constexpr KeyEvent Char(std::uint8_t code) { return KeyEvent{KeyEvent::Kind::Character, code}; }

inline constexpr KeyEvent Up = Scan(72);
inline constexpr KeyEvent Down = Scan(80);
inline constexpr KeyEvent Left = Scan(75);
inline constexpr KeyEvent Right = Scan(77);
inline constexpr KeyEvent Home = Scan(71);
inline constexpr KeyEvent End = Scan(79);
inline constexpr KeyEvent PageUp = Scan(73);
inline constexpr KeyEvent PageDown = Scan(81);
inline constexpr KeyEvent Insert = Scan(82);
inline constexpr KeyEvent Delete = Scan(83);
inline constexpr KeyEvent F1 = Scan(59);
inline constexpr KeyEvent F2 = Scan(60);
inline constexpr KeyEvent F3 = Scan(61);
inline constexpr KeyEvent F4 = Scan(62);
inline constexpr KeyEvent F5 = Scan(63);
inline constexpr KeyEvent F6 = Scan(64);
inline constexpr KeyEvent F7 = Scan(65);
inline constexpr KeyEvent F8 = Scan(66);
inline constexpr KeyEvent F9 = Scan(67);
inline constexpr KeyEvent F10 = Scan(68);
inline constexpr KeyEvent F11 = Scan(133);
inline constexpr KeyEvent F12 = Scan(134);
inline constexpr KeyEvent Enter = Char(13);

}  // namespace console::pc_key
