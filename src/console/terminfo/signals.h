#pragma once

#include <termios.h>

#include <csignal>

namespace console {

// The handlers only note what arrived; the console and the session act on it at their
// next key read or output. Crashes are the exception: their handler puts the terminal
// back with what was registered below, then the process dies of the same signal.
void InstallSignalHandlers();

// The signal that ends the program, noted last and not yet taken, or 0.
int PendingSignal();
bool EndingSignalPending();
// For tests that raise a signal without a process to kill; 0 forgets it.
void NoteSignal(int signal);

// Each gives true once per arrival.
bool TakeResize();    // SIGWINCH
bool TakeStop();      // SIGTSTP
bool TakeContinue();  // SIGCONT

// Every signal the handlers note: blocked outside the waits so that none is lost
// between a look at the flags and the wait.
sigset_t NotedSignals();

// What a crash handler puts back, with async-signal-safe calls only: the bytes written to
// standard output, the tty modes of standard input, and both descriptors' file flags.
// The bytes must stay valid until cleared.
void SetEmergencyRestore(const char* bytes, int length, const termios& ttyModes, int inputFlags,
                         int outputFlags);
void ClearEmergencyRestore();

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
