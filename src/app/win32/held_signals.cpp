#include "app/id_file/held_signals.h"

#include <windows.h>

#include "app/win32/ending_wait.h"

namespace {

// Set by the first ending event; the handler only notes it and lets the others act.
HANDLE ending = nullptr;

BOOL WINAPI NoteEnding(DWORD /*type*/) {
  SetEvent(ending);
  return FALSE;
}

HANDLE Ending() {
  if (ending == nullptr) {
    ending = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ending != nullptr) {
      SetConsoleCtrlHandler(NoteEnding, TRUE);
    }
  }
  return ending;
}

}  // namespace

namespace ending_wait {

bool Wait(DWORD ms) {
  HANDLE event = Ending();
  if (event == nullptr) {
    Sleep(ms);
    return true;
  }
  return WaitForSingleObject(event, ms) == WAIT_TIMEOUT;
}

}  // namespace ending_wait

namespace held_signals {
namespace {

HANDLE letThrough = nullptr;

// Runs on a thread of its own: the event waits here until the write is done, then takes
// its default course, which ends the process. A wait for another program's hold ends at
// once.
BOOL WINAPI OnControl(DWORD /*type*/) {
  SetEvent(ending);
  WaitForSingleObject(letThrough, INFINITE);
  return FALSE;
}

}  // namespace

void Hold() {
  letThrough = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (letThrough != nullptr && Ending() != nullptr) {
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
