#pragma once

namespace console {

// The handlers only note the signal; the console acts on it at its next key read or
// output.
void InstallSignalHandlers();
// The signal noted last and not yet taken, or 0.
int PendingSignal();
// For tests that raise a signal without a process to kill.
void NoteSignal(int signal);

}  // namespace console
