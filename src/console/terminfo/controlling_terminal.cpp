#include "console/terminfo/controlling_terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console/terminfo/signals.h"
#include "console/translatable.h"

namespace console {
namespace {

// A closed standard descriptor would give its number to the terminal or to a file opened
// later, and a write meant for it would land there: /dev/null takes it first.
void FillClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      open("/dev/null", O_RDWR);  // the lowest free number, this one
    }
  }
}

}  // namespace

int OpenControllingTerminal(const char*& problem) {
  FillClosedStandardDescriptors();
  // Non-blocking from the start: output that the terminal cannot take at once waits in a
  // poll that a signal ends, and no other process sees the flag.
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (tty < 0) {
    problem = Translatable("No controlling terminal (/dev/tty) is available.");
  }
  return tty;
}

bool ReadModes(int tty, termios& modes, const char*& problem) {
  if (tcgetattr(tty, &modes) != 0) {
    problem = Translatable("The terminal's settings cannot be read.");
    return false;
  }
  return true;
}

termios RawModes(const termios& user) {
  termios raw = user;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

ModeChange SetModesInForeground(int tty, const termios& modes, const char*& problem) {
  // The signals are let in while the kernel may hold the process stopped, so that a
  // termination sent meanwhile (bash's kill %1: SIGTERM, then SIGCONT) ends the wait;
  // the continue that ends a stop makes the call come back with EINTR, and in the
  // background still (after bg) the next call stops again.
  const sigset_t& noted = NotedSignals();
  sigset_t old;
  sigprocmask(SIG_UNBLOCK, &noted, &old);
  ModeChange result = ModeChange::Done;
  for (;;) {
    if (EndingSignalPending()) {
      result = ModeChange::Interrupted;
      break;
    }
    if (tcsetattr(tty, TCSANOW, &modes) == 0) {
      break;
    }
    if (errno != EINTR) {
      problem = errno == EIO && tcgetpgrp(tty) != getpgrp()
                    ? Translatable(
                          "In the background, and no shell can bring pelu-id to the "
                          "foreground.")
                    : Translatable("The terminal cannot be set up.");
      result = ModeChange::Failed;
      break;
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return result;
}

}  // namespace console
