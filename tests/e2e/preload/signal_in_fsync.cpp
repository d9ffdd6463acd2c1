// Preloaded into the program by the tests: a signal that arrives in the middle of the
// file's write, at the first fsync, and optionally that fsync failing. Deterministic
// where a signal sent from outside would have to win a race.
//
//   PELU_TEST_FSYNC_SIGNAL=15   the signal sent to the process itself
//   PELU_TEST_FSYNC_ERRNO=5     the first fsync then fails with this errno

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

int Number(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? 0 : std::atoi(value);
}

bool firstDone = false;

}  // namespace

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  if (firstDone) {
    return real(fd);
  }
  firstDone = true;
  if (int signal = Number("PELU_TEST_FSYNC_SIGNAL"); signal > 0) {
    kill(getpid(), signal);
  }
  if (int error = Number("PELU_TEST_FSYNC_ERRNO"); error > 0) {
    errno = error;
    return -1;
  }
  return real(fd);
}
