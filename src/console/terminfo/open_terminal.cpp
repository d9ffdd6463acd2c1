#include "console/open_terminal.h"

#include "console/terminfo/session.h"
#include "console/terminfo/signals.h"

namespace console {

Terminal* OpenTerminal(const char*& problem) {
  InstallSignalHandlers();
  return OpenTerminalSession(problem);
}

}  // namespace console
