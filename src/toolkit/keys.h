#pragma once

#include <cstdint>

// One integer per key press: the character's byte, or ExtendedKeyBase plus the PC scan
// code for a key without a character.
using KeyCode = std::int16_t;

inline constexpr KeyCode ExtendedKeyBase = 1000;

inline constexpr KeyCode KeyBackspace = 8;
inline constexpr KeyCode KeyEnter = 13;
inline constexpr KeyCode KeyHome = ExtendedKeyBase + 71;
inline constexpr KeyCode KeyLeft = ExtendedKeyBase + 75;
inline constexpr KeyCode KeyRight = ExtendedKeyBase + 77;
inline constexpr KeyCode KeyEnd = ExtendedKeyBase + 79;
inline constexpr KeyCode KeyInsert = ExtendedKeyBase + 82;
inline constexpr KeyCode KeyDelete = ExtendedKeyBase + 83;

// Waits for one key.
KeyCode ReadKeyCode();
