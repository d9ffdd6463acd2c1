#pragma once

#include <cstdint>

// The console input modes the program sets and gives back. Windows applies the QuickEdit
// and Insert bits of a mode only when ENABLE_EXTENDED_FLAGS comes with it.
namespace console::win32::console_modes {

inline constexpr std::uint32_t WindowInput = 0x0008;  // ENABLE_WINDOW_INPUT
inline constexpr std::uint32_t InsertMode = 0x0020;
inline constexpr std::uint32_t QuickEditMode = 0x0040;
inline constexpr std::uint32_t ExtendedFlags = 0x0080;

// While the program runs: no processed input, so Ctrl-C comes as the key 0x03 (Ctrl-Break
// still as an event); no line editing, no echo, no mouse and no QuickEdit, whose selection
// would stop output.
inline constexpr std::uint32_t TakenInput = WindowInput | ExtendedFlags;

// The mode to give back for the user's saved one: every bit as it was, QuickEdit and
// Insert too.
std::uint32_t GivenBackInput(std::uint32_t saved);

}  // namespace console::win32::console_modes
