#pragma once

#include <windows.h>

// Ctrl-C, Ctrl-Break and the end of the console window or the session, as Windows
// delivers them: on a thread of their own. The handler only notes the event and wakes the
// reader; the console acts on it at its next key read or output, so the process never
// ends in the middle of a write.
namespace console::win32::control_events {

// The handler in place. Each event puts a focus event into the console input, which
// ends the reader's wait; a wait on the input handle alone is not woken under wine.
void Install(HANDLE input);
// The event noted first and not yet taken (control_kinds' BreakSignal or HangupSignal),
// or 0; the note stays until the process ends.
int Pending();

}  // namespace console::win32::control_events
