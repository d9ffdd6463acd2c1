#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "console/backend.h"
#include "console/win32/control_kinds.h"

// The status line on Windows: --status-fd names a C runtime descriptor. The control
// handler runs on a thread of its own, so the first line is taken under a lock.
namespace console {
namespace {

volatile LONG statusFd = -1;

BOOL WINAPI WriteStatusOnControl(DWORD type) {
  if (const int signal = win32::control_kinds::SignalOf(type); signal != 0) {
    WriteSignalStatus(signal);
  }
  return FALSE;  // then the default: the process ends
}

}  // namespace

// Bytes as they are: the C runtime would write each line's end as CR LF.
void SetStatusDescriptor(int fd) {
  if (fd >= 0) {
    _setmode(fd, _O_BINARY);
  }
  InterlockedExchange(&statusFd, fd);
}

void WriteStatusLine(const char* line, int length) {
  const LONG fd = InterlockedExchange(&statusFd, -1);
  for (int at = 0; fd >= 0 && at < length;) {
    const int written = _write(static_cast<int>(fd), line + at, static_cast<unsigned>(length - at));
    if (written <= 0) {
      return;
    }
    at += written;
  }
}

void WriteSignalStatus(int signal) {
  char line[24];
  const int length = std::snprintf(line, sizeof line, "signal %d\n", signal);
  WriteStatusLine(line, length);
}

void ReportEndingSignals() { SetConsoleCtrlHandler(WriteStatusOnControl, TRUE); }

}  // namespace console
