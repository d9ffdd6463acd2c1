#include <new>

#include "console/backend.h"
#include "console/terminfo/session.h"
#include "console/terminfo/signals.h"

namespace console {
namespace {

// Never destroyed: the console gives the terminal back at every end, and a destructor
// would run after that at exit. Made by default-initialisation: value-initialising would
// zero all of it, the output buffer's 64 KiB too, and touch every page at start.
union Kept {
  Kept() { ::new (static_cast<void*>(&session)) TerminalSession; }
  ~Kept() {}  // NOLINT(modernize-use-equals-default): the member stays as it is
  TerminalSession session;
};
Kept kept;

}  // namespace

Terminal* OpenTerminal(OpenProblem& problem) {
  InstallSignalHandlers();
  if (kept.session.Open(problem.reason)) {
    return &kept.session;
  }
  problem.cannotDraw = kept.session.TypeCannotDraw();
  return nullptr;
}

}  // namespace console
