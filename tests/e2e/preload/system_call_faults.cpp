// Preloaded into the program by the tests: faults at exact moments, where a signal sent
// or a terminal changed from outside would have to win a race.
//
//   PELU_TEST_FSYNC_SIGNAL=15      the first fsync (the file's write) sends this signal to
//                                  the process itself
//   PELU_TEST_FSYNC_ERRNO=5        the first fsync then fails with this errno
//   PELU_TEST_FOLDER_FSYNC_ERRNO=5 every fsync of a folder fails with this errno
//   PELU_TEST_TCSETATTR_ERRNO=5    every tcsetattr fails with this errno
//   PELU_TEST_TCGETATTR_ERRNO=5    every tcgetattr fails with this errno

#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

int Number(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? 0 : std::atoi(value);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool fsyncSeen = false;

}  // namespace

extern "C" int fsync(int fd) {
  static auto real = Next<int (*)(int)>("fsync");
  struct stat status {};
  if (int error = Number("PELU_TEST_FOLDER_FSYNC_ERRNO");
      error > 0 && fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    errno = error;
    return -1;
  }
  if (fsyncSeen) {
    return real(fd);
  }
  fsyncSeen = true;
  if (int signal = Number("PELU_TEST_FSYNC_SIGNAL"); signal > 0) {
    kill(getpid(), signal);
  }
  if (int error = Number("PELU_TEST_FSYNC_ERRNO"); error > 0) {
    errno = error;
    return -1;
  }
  return real(fd);
}

extern "C" int tcsetattr(int fd, int actions, const termios* modes) {
  static auto real = Next<int (*)(int, int, const termios*)>("tcsetattr");
  if (int error = Number("PELU_TEST_TCSETATTR_ERRNO"); error > 0) {
    errno = error;
    return -1;
  }
  return real(fd, actions, modes);
}

extern "C" int tcgetattr(int fd, termios* modes) {
  static auto real = Next<int (*)(int, termios*)>("tcgetattr");
  if (int error = Number("PELU_TEST_TCGETATTR_ERRNO"); error > 0) {
    errno = error;
    return -1;
  }
  return real(fd, modes);
}
