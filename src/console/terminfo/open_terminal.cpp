#include "console/backend.h"
#include "console/terminfo/never_destroyed.h"
#include "console/terminfo/session.h"
#include "console/terminfo/signals.h"

namespace console {
namespace {

NeverDestroyed<TerminalSession> kept;

}  // namespace

Terminal* OpenTerminal(OpenProblem& problem) {
  InstallSignalHandlers();
  if (kept.object.Open(problem.reason)) {
    return &kept.object;
  }
  problem.cannotDraw = kept.object.TypeCannotDraw();
  return nullptr;
}

}  // namespace console
