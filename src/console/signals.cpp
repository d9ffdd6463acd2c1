#include "console/signals.h"

#include <csignal>
#include <initializer_list>

namespace console {
namespace {

volatile std::sig_atomic_t noted = 0;

extern "C" void OnSignal(int signal) { noted = signal; }

}  // namespace

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read must come back
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaction(signal, &action, nullptr);
  }
}

int PendingSignal() { return noted; }

void NoteSignal(int signal) { noted = signal; }

}  // namespace console
