// The terminal as the other programs on it meet it while the program runs: the shell
// that shares its description, another program that writes or sets modes, the
// terminal's own flow control and signals.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "e2e/harness/pty_session.h"

namespace e2e {

int PtySession::SharedTerminalFlags() const {
  return shared_ >= 0 ? fcntl(shared_, F_GETFL) : sharedFlagsAtEnd_;
}

termios PtySession::Modes() const {
  termios modes{};
  tcgetattr(master_, &modes);
  return modes;
}

::testing::AssertionResult SameModes(const termios& expected, const termios& actual) {
  if (expected.c_iflag == actual.c_iflag && expected.c_oflag == actual.c_oflag &&
      expected.c_cflag == actual.c_cflag && expected.c_lflag == actual.c_lflag &&
      expected.c_cc[VMIN] == actual.c_cc[VMIN] && expected.c_cc[VTIME] == actual.c_cc[VTIME]) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << std::hex << "terminal modes differ: iflag " << expected.c_iflag << " / "
         << actual.c_iflag << ", oflag " << expected.c_oflag << " / " << actual.c_oflag
         << ", cflag " << expected.c_cflag << " / " << actual.c_cflag << ", lflag "
         << expected.c_lflag << " / " << actual.c_lflag;
}

void PtySession::SignalForeground(int signal) {
  pid_t group = tcgetpgrp(master_);
  if (group <= 0 || kill(-group, signal) != 0) {
    ADD_FAILURE() << "no foreground process group to signal: " << std::strerror(errno);
  }
}

void PtySession::WriteAsOtherProgram(std::string_view bytes) {
  int slave = OpenSlave();
  if (slave < 0) {
    ADD_FAILURE() << "the terminal cannot be opened: " << std::strerror(errno);
    return;
  }
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t written = write(slave, bytes.data() + done, bytes.size() - done);
    if (written <= 0) {
      ADD_FAILURE() << "writing as another program: " << std::strerror(errno);
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  close(slave);
}

void PtySession::SetModes(const termios& modes) {
  if (tcsetattr(master_, TCSANOW, &modes) != 0) {
    ADD_FAILURE() << "tcsetattr: " << std::strerror(errno);
  }
}

void PtySession::FlowControl(int action) {
  int slave = OpenSlave();
  if (slave < 0 || tcflow(slave, action) != 0) {
    ADD_FAILURE() << "tcflow: " << std::strerror(errno);
  }
  if (slave >= 0) {
    close(slave);
  }
}

void PtySession::StopOutput() { FlowControl(TCOOFF); }
void PtySession::ResumeOutput() { FlowControl(TCOON); }

}  // namespace e2e
