#pragma once

#include <termios.h>

#include <csignal>

#include "console/backend.h"

namespace console {

// The handlers only note what arrived; the console and the session act on it at their
// next key read or output. Crashes are the exception: their handler puts the terminal
// back with what was registered below, then the process dies of the same signal.
void InstallSignalHandlers();

// The signal that ends the program, noted last and not yet taken, or 0.
int PendingSignal();
bool EndingSignalPending();

// Each gives true once per arrival.
bool TakeResize();    // SIGWINCH
bool TakeStop();      // SIGTSTP
bool TakeContinue();  // SIGCONT

// The terminal whose size each SIGWINCH reads, and the size painted on it; forgets the
// sizes seen before. TakeOtherSizeSeen gives true once when a SIGWINCH since found another
// size, also where several came while the signal was blocked.
void WatchSize(int tty, int rows, int columns);
bool TakeOtherSizeSeen();

// Every signal the handlers note: blocked outside the waits so that none is lost
// between a look at the flags and the wait.
const sigset_t& NotedSignals();

// Stops the process by SIGTSTP's own action, as shells expect of a program that stops on
// SIGTSTP. Returns once continued, or at once where the kernel drops the stop (in an
// orphaned process group). The continue that ends the stop stays to be taken.
void StopByDefaultAction();
// A continue that arrived and was not taken is covered by what the caller does now:
// forgotten, blocked and pending or noted.
void ForgetContinue();

// What a crash handler puts back on the terminal tty, with async-signal-safe calls only:
// the bytes written to it and its modes. The bytes must stay valid until cleared.
void SetEmergencyRestore(int tty, const char* bytes, int length, const termios& ttyModes);
void ClearEmergencyRestore();

}  // namespace console
