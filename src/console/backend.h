#pragma once

#include "console/terminal.h"

// What the program's start takes from the console backend the build links: terminfo on
// Linux, the Win32 console on Windows.
namespace console {

// Why there is no terminal to draw on.
struct OpenProblem {
  const char* reason = nullptr;  // one line
  // A terminal is there, but its type cannot draw the form: TERM unset or unknown, or a
  // type without cursor addressing (dumb).
  bool cannotDraw = false;
};

// The terminal, with what the backend needs to hear of a break or a hang-up set up
// first. Gives nullptr and the problem where there is no terminal that can be driven.
// Made once; the console gives it back at every end.
Terminal* OpenTerminal(OpenProblem& problem);

// --status-fd: the descriptor that takes the run's one status line, -1 for none.
void SetStatusDescriptor(int fd);
// Writes the line whole, if no line was written before; async-signal-safe, so that the
// handlers below and the program's own end share it and only the first one counts.
void WriteStatusLine(const char* line, int length);
// "signal N", formatted without allocation; async-signal-safe.
void WriteSignalStatus(int signal);
// Where the signals keep their default action (no terminal is held): each that would end
// the program writes its status line first, then acts as its default would.
void ReportEndingSignals();

}  // namespace console
