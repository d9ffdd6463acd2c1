#pragma once

#include <cstdint>

#include "console/byte_string.h"
#include "console/screen_buffer.h"
#include "console/terminal.h"

// The text console: video mode, window, the one cursor, output in CurrentAttr into
// ScreenBuffer, keyboard and break. Positions are 1-based; the window's corners are
// kept 0-based, as CurrentWindow reports them.
namespace console {

struct Window {
  int left;
  int top;
  int right;
  int bottom;
  constexpr bool operator==(const Window&) const = default;
};

inline constexpr std::uint16_t ColorTextMode = 3;
inline constexpr std::uint16_t BlackAndWhiteTextMode = 2;
inline constexpr std::uint16_t MonochromeTextMode = 7;

// The console takes the terminal at start and routes all output and input through it.
void Start(Terminal& terminal);

std::uint16_t StartupVideoMode();
Attr StartupAttr();
Window CurrentWindow();

// Setting the start-up mode again once the screen has been shown gives the terminal
// back to the user; text written after that goes to the user's own screen.
void SetVideoMode(std::uint16_t mode);
void SetWindow(int left, int top, int right, int bottom);
void MoveCursor(int x, int y);
int CursorColumn();
int CursorRow();
void ClearWindow();
void WriteText(const ByteString& text);
void WriteLine(const ByteString& text);
std::uint8_t ReadKeyChar();
bool KeyWaiting();

// Every writer of ScreenBuffer marks the rows it changed, once a call: the next show
// compares only those with what the terminal shows.
void MarkChanged(RowMarks rows);

// The cursor at an absolute 1-based place, also off the screen, where it is not shown.
void PlaceCursor(int column, int row);

// What stands in for the PC's equipment list: bits 4-5 are 11b without colours.
std::uint16_t EquipmentList();
// Bit 7 of an attribute then brightens the background instead of blinking.
void SetBrightBackground(bool on);

// The ends that the console and its terminal bring about themselves.
inline constexpr int NoTerminalExitCode = 2;  // a terminal that cannot be set up
inline constexpr int BreakExitCode = 255;     // Ctrl-C, or the end of the terminal's input
inline constexpr int SignalExitBase = 128;    // plus the number of the signal that ended it

// Ends the process: the terminal as the user had it, then the exit code.
[[noreturn]] void EndProgram(int exitCode);
// A terminal that refuses to be set up when the first frame takes it, with nothing of
// it changed: the problem reported as below, then the end above with NoTerminalExitCode.
[[noreturn]] void EndWithoutTerminal(const char* problem);
// Tests end a run without ending their own process.
using ExitHandler = void (*)(int exitCode);
void SetExitHandler(ExitHandler handler);

// A problem that the backend meets once the program runs (a terminal that can no longer
// be set up) goes to the program's reports, which give it in the user's language; until
// the program names its reporter, to standard error as it is.
using ProblemReporter = void (*)(const char* problem);
void SetProblemReporter(ProblemReporter reporter);
void ReportProblem(const char* problem);

}  // namespace console

namespace console {
// Attribute of all output and clearing; callers assign it directly.
extern Attr CurrentAttr;
// Written, never read: output here always goes straight into ScreenBuffer.
extern bool DirectToBuffer;
// Written, never read: no display here has a retrace to wait for.
extern bool RetraceWait;
}  // namespace console
