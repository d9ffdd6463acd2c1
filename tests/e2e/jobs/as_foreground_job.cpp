// Runs a program as a shell runs its foreground job, for terminals that start the program
// themselves (a multiplexer's pane): the kernel then carries out its stops.
//
//   pelu-e2e-as-foreground-job PROGRAM [ARGUMENT...]

#include <unistd.h>

#include "e2e/harness/child_process.h"

int main(int argc, char** argv) {
  if (argc < 2 || !e2e::child::PlaceJob(e2e::Job::Foreground)) {
    return 126;
  }
  execv(argv[1], argv + 1);
  return 127;
}
