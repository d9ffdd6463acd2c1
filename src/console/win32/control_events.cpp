#include "console/win32/control_events.h"

#include <csignal>

namespace console::win32::control_events {
namespace {

static_assert(BreakSignal == SIGINT);

volatile LONG noted = 0;
HANDLE consoleInput = INVALID_HANDLE_VALUE;

void Note(int signal) {
  InterlockedCompareExchange(&noted, signal, 0);
  INPUT_RECORD wake{};
  wake.EventType = FOCUS_EVENT;
  DWORD written = 0;
  WriteConsoleInputW(consoleInput, &wake, 1, &written);
}

BOOL WINAPI OnControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      Note(BreakSignal);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      Note(HangupSignal);
      // Returning would end the process at once; the main thread gives the console back
      // and ends it, which ends this thread too.
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void Install(HANDLE input) {
  consoleInput = input;
  SetConsoleCtrlHandler(OnControl, TRUE);
}

int Pending() { return static_cast<int>(InterlockedCompareExchange(&noted, 0, 0)); }

}  // namespace console::win32::control_events
