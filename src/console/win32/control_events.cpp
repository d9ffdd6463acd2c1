#include "console/win32/control_events.h"

#include <csignal>

#include "console/win32/control_kinds.h"

namespace console::win32::control_events {
namespace {

namespace kinds = win32::control_kinds;

static_assert(kinds::BreakSignal == SIGINT && kinds::HangupSignal == 1);
static_assert(kinds::CtrlC == CTRL_C_EVENT && kinds::CtrlBreak == CTRL_BREAK_EVENT &&
              kinds::Close == CTRL_CLOSE_EVENT && kinds::Logoff == CTRL_LOGOFF_EVENT &&
              kinds::Shutdown == CTRL_SHUTDOWN_EVENT);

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
  const int signal = kinds::SignalOf(type);
  if (signal == 0) {
    return FALSE;
  }
  Note(signal);
  if (signal == kinds::HangupSignal) {
    // Returning would end the process at once; the main thread gives the console back
    // and ends it, which ends this thread too.
    Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

void Install(HANDLE input) {
  consoleInput = input;
  SetConsoleCtrlHandler(OnControl, TRUE);
}

int Pending() { return static_cast<int>(InterlockedCompareExchange(&noted, 0, 0)); }

}  // namespace console::win32::control_events
