#pragma once

#include <cstdint>

// The control characters the program gives a meaning.
namespace console {

inline constexpr std::uint8_t Nul = 0;
inline constexpr std::uint8_t CtrlC = 3;
inline constexpr std::uint8_t Bell = 7;
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t LineFeed = 10;
inline constexpr std::uint8_t CarriageReturn = 13;
inline constexpr std::uint8_t Cancel = 0x18;
inline constexpr std::uint8_t Substitute = 0x1A;
inline constexpr std::uint8_t Escape = 0x1B;
inline constexpr std::uint8_t DeleteChar = 0x7F;

}  // namespace console
