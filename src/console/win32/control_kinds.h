#pragma once

#include <cstdint>

// What each console control event means to the program. Plain numbers, so that the
// mapping is the same on every build and is tested without a console.
namespace console::win32::control_kinds {

// The control types as <windows.h> numbers them; the backend checks them against it.
inline constexpr std::uint32_t CtrlC = 0;      // CTRL_C_EVENT
inline constexpr std::uint32_t CtrlBreak = 1;  // CTRL_BREAK_EVENT
inline constexpr std::uint32_t Close = 2;      // CTRL_CLOSE_EVENT: the window closed
inline constexpr std::uint32_t Logoff = 5;     // CTRL_LOGOFF_EVENT
inline constexpr std::uint32_t Shutdown = 6;   // CTRL_SHUTDOWN_EVENT

// The numbers the console's PendingSignal gives: a break ends as Ctrl-C does; a closed
// window, a logoff or a shutdown as a hang-up, with the number SIGHUP has on Linux.
inline constexpr int BreakSignal = 2;   // SIGINT
inline constexpr int HangupSignal = 1;  // SIGHUP

// BreakSignal, HangupSignal, or 0 for a type the program leaves to the next handler.
int SignalOf(std::uint32_t controlType);

}  // namespace console::win32::control_kinds
