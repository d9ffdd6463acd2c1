#include "app/id_file/held_signals.h"

#include <csignal>

namespace held_signals {
namespace {

sigset_t previous;

}  // namespace

void Hold() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
}

void LetThrough() { sigprocmask(SIG_SETMASK, &previous, nullptr); }

void LetWritesFail() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace held_signals
