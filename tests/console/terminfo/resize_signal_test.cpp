// The resize handler reads the size at each SIGWINCH, so that a size seen in between counts
// even where the program looks only after the size is back.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "console/terminfo/signals.h"

namespace {

void SetSize(int fd, int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(fd, TIOCSWINSZ, &size);
}

// In a child of its own, whose handlers are the program's; its exit code holds one bit per
// expectation that failed.
int ThereAndBackInTheChild() {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    return 0x80;
  }
  console::InstallSignalHandlers();
  SetSize(master, 25, 80);
  console::WatchSize(slave, 25, 80);
  int failed = 0;
  raise(SIGWINCH);
  failed |= console::TakeOtherSizeSeen() ? 1 : 0;  // the painted size: nothing
  SetSize(master, 30, 100);
  raise(SIGWINCH);
  SetSize(master, 25, 80);
  raise(SIGWINCH);
  failed |= console::TakeResize() ? 0 : 2;
  failed |= console::TakeOtherSizeSeen() ? 0 : 4;  // back at 80x25, but 100x30 was seen
  failed |= console::TakeOtherSizeSeen() ? 8 : 0;  // once
  return failed;
}

TEST(ResizeSignal, ASizeSeenInBetweenCountsOnceTheSizeIsBack) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    _exit(ThereAndBackInTheChild());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bits: 1 noted at the painted size, 2 no resize noted, "
                                       "4 the size in between missed, 8 noted twice, "
                                       "0x80 no pty";
}

}  // namespace
