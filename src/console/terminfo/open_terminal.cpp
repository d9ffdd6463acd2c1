#include "console/backend.h"
#include "console/terminfo/session.h"
#include "console/terminfo/signals.h"

namespace console {
namespace {

// Never destroyed: the console gives the terminal back at every end, and a destructor
// would run after that at exit.
union Kept {
  Kept() : session() {}
  ~Kept() {}  // NOLINT(modernize-use-equals-default): the member stays as it is
  TerminalSession session;
};
Kept kept;

}  // namespace

Terminal* OpenTerminal(const char*& problem) {
  InstallSignalHandlers();
  return kept.session.Open(problem) ? &kept.session : nullptr;
}

}  // namespace console
