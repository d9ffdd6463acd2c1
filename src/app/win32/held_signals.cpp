#include "app/id_file/held_signals.h"

#include <windows.h>

namespace held_signals {
namespace {

HANDLE letThrough = nullptr;

// Runs on a thread of its own: the event waits here until the write is done, then takes
// its default course, which ends the process.
BOOL WINAPI OnControl(DWORD /*type*/) {
  WaitForSingleObject(letThrough, INFINITE);
  return FALSE;
}

}  // namespace

void Hold() {
  letThrough = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (letThrough != nullptr) {
    SetConsoleCtrlHandler(OnControl, TRUE);
  }
}

void LetThrough() {
  if (letThrough != nullptr) {
    SetEvent(letThrough);
    SetConsoleCtrlHandler(OnControl, FALSE);
  }
}

// Windows has neither signal: a failed write is reported as such already.
void LetWritesFail() {}

}  // namespace held_signals
