#include "e2e/harness/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>

#include "e2e/harness/process_wait.h"

namespace e2e {

using child::Clock;
using child::PollSlice;

namespace {

// How often a wait for the child's idle state looks at it again while nothing is written.
constexpr std::chrono::milliseconds IdleSlice = 2ms;

bool Utf8Locale(std::string locale) {
  std::transform(locale.begin(), locale.end(), locale.begin(), ::tolower);
  return locale.find("utf-8") != std::string::npos || locale.find("utf8") != std::string::npos;
}

}  // namespace

PtySession::PtySession(SessionOptions options)
    : screen_(options.rows, options.columns,
              options.utf8Terminal.value_or(Utf8Locale(options.locale)),
              [this](const char* bytes, std::size_t length) { SendToChild(bytes, length); }) {
  child::Command command(options);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  // openpty, fork and login_tty are forkpty taken apart, to read the modes the terminal
  // has before the child can change them.
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return;
  }
  if (options.adjustModes) {
    tcgetattr(slave, &initialModes_);
    options.adjustModes(initialModes_);
    tcsetattr(slave, TCSANOW, &initialModes_);
  }
  tcgetattr(slave, &initialModes_);
  child_ = fork();
  if (child_ == 0) {
    close(master_);
    if (login_tty(slave) != 0) {
      _exit(126);
    }
    child::Exec(options, command, true);
  }
  if (options.shareTerminal) {
    shared_ = slave;
  } else {
    close(slave);
  }
  if (child_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return;
  }
  masterOpen_ = true;
  int flags = fcntl(master_, F_GETFL);
  if (flags == -1 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
    ADD_FAILURE() << "the terminal's side cannot be made non-blocking: " << std::strerror(errno);
  }
}

PtySession::~PtySession() {
  if (child_ > 0 && !status_.exited && status_.signal == 0) {
    kill(child_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) {
    close(master_);
  }
  if (shared_ >= 0) {
    close(shared_);
  }
}

void PtySession::Feed(const char* bytes, std::size_t length) {
  lastRead_ = Clock::now();
  output_.append(bytes, length);
  screen_.Feed(bytes, length);
}

void PtySession::SendToChild(const char* bytes, std::size_t length) {
  while (length > 0 && master_ >= 0) {
    ssize_t written = write(master_, bytes, length);
    if (written < 0) {
      if (errno == EAGAIN || errno == EINTR) {
        // A child that stops reading while its own output waits for us: read that first.
        pollfd out{master_, POLLOUT | POLLIN, 0};
        poll(&out, 1, static_cast<int>(PollSlice.count()));
        if ((out.revents & POLLIN) != 0 && !pumping_) {
          Pump(std::chrono::milliseconds(0));
        }
        continue;
      }
      ADD_FAILURE() << "writing to the terminal: " << std::strerror(errno);
      return;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void PtySession::Reap(bool block) {
  if (child_ <= 0 || status_.exited || status_.signal != 0) {
    return;
  }
  int wstatus = 0;
  pid_t done = waitpid(child_, &wstatus, block ? 0 : WNOHANG);
  if (done == child_) {
    Ended(wstatus);
  }
}

void PtySession::Ended(int wstatus) {
  status_ = child::StatusOf(wstatus);
  if (shared_ >= 0) {
    // The program's descriptors are closed by now; the terminal may end with them.
    sharedFlagsAtEnd_ = fcntl(shared_, F_GETFL);
    close(shared_);
    shared_ = -1;
  }
}

bool PtySession::Running() {
  Reap(false);
  return child_ > 0 && !status_.exited && status_.signal == 0;
}

bool PtySession::Stopped() {
  if (!Running()) {
    return false;
  }
  int wstatus = 0;
  if (!stopped_ && waitpid(child_, &wstatus, WNOHANG | WUNTRACED) == child_) {
    if (WIFSTOPPED(wstatus)) {
      stopped_ = true;
      stopSignal_ = WSTOPSIG(wstatus);
    } else {
      Ended(wstatus);
    }
  }
  return stopped_ && Running();
}

// Reads what the child wrote, waiting at most the given time for the first bytes.
void PtySession::Pump(std::chrono::milliseconds wait) {
  pumping_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{pumping_};
  if (!masterOpen_) {
    Reap(false);
    return;
  }
  pollfd in{master_, POLLIN, 0};
  int ready = poll(&in, 1, static_cast<int>(wait.count()));
  if (ready <= 0) {
    Reap(false);
    return;
  }
  char buffer[4096];
  for (;;) {
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      Feed(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
      break;
    }
    masterOpen_ = false;  // EIO or end: every holder of the terminal has gone
    break;
  }
  Reap(false);
}

::testing::AssertionResult PtySession::WaitFor(const std::function<bool()>& predicate,
                                               std::string_view what,
                                               std::chrono::milliseconds timeout) {
  Clock::time_point end = Clock::now() + timeout;
  for (;;) {
    if (predicate()) {
      return ::testing::AssertionSuccess();
    }
    Clock::time_point now = Clock::now();
    bool ended = !masterOpen_ && !Running();
    if (ended && predicate()) {
      return ::testing::AssertionSuccess();  // the end was what it waited for
    }
    if (now >= end || ended) {
      return ::testing::AssertionFailure()
             << "waited " << (ended ? "until the program ended" : "in vain") << " for " << what
             << " (" << child::Describe(status_) << ")\n"
             << Dump();
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
    Pump(std::min(left, PollSlice));
  }
}

::testing::AssertionResult PtySession::WaitForText(int column, int row, std::string_view utf8,
                                                   std::chrono::milliseconds timeout) {
  std::string expected(utf8);
  std::ostringstream what;
  what << '"' << expected << "\" at (" << column << ", " << row << ")";
  int cells = CellCount(expected);
  return WaitFor([&] { return Text(column, row, cells) == expected; }, what.str(), timeout);
}

::testing::AssertionResult PtySession::WaitForScreenText(std::string_view utf8,
                                                         std::chrono::milliseconds timeout) {
  std::string expected(utf8);
  return WaitFor([&] { return ScreenContains(expected); }, '"' + expected + "\" on the screen",
                 timeout);
}

::testing::AssertionResult PtySession::WaitUntilIdle(std::chrono::milliseconds timeout) {
  for (Clock::time_point end = Clock::now() + timeout;;) {
    std::size_t read = output_.size();
    std::optional<IdleReading> before = ReadIdle(child_);
    if (before) {
      // With nothing left to read, the kernel's copy of the child's last write to this
      // side is done before poll answers: an empty read is the whole output.
      Pump(0ms);
      if (output_.size() == read && (before->waitsToWrite || !TypedUnread()) &&
          ReadIdle(child_) == before) {
        return ::testing::AssertionSuccess();
      }
    }
    Clock::time_point now = Clock::now();
    if (now >= end) {
      return ::testing::AssertionFailure()
             << "the program never came to wait for a key (" << child::Describe(status_) << ")\n"
             << Dump();
    }
    Pump(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(end - now), IdleSlice));
  }
}

::testing::AssertionResult PtySession::StaysQuiet(std::chrono::milliseconds timeout) {
  std::size_t before = output_.size();
  if (auto idle = WaitUntilIdle(timeout); !idle) {
    return idle;
  }
  if (output_.size() == before) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the program wrote " << output_.size() - before
                                       << " bytes where nothing should change\n"
                                       << Dump();
}

void PtySession::ReadFor(std::chrono::milliseconds period) {
  for (Clock::time_point end = Clock::now() + period, now = Clock::now(); masterOpen_ && now < end;
       now = Clock::now()) {
    Pump(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(end - now), PollSlice));
  }
}

::testing::AssertionResult PtySession::WaitForExit(std::chrono::milliseconds timeout) {
  Clock::time_point end = Clock::now() + timeout;
  while (masterOpen_ || Running()) {
    Clock::time_point now = Clock::now();
    if (now >= end) {
      return ::testing::AssertionFailure()
             << "the program did not end within " << timeout.count() << " ms\n"
             << Dump();
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
    Pump(std::min(left, PollSlice));
    if (!masterOpen_ && Running()) {
      // The terminal is closed (hung up, say) but the child lives on: wait for it alone.
      pollfd none{-1, 0, 0};
      poll(&none, 1, static_cast<int>(std::min(left, 10ms).count()));
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult PtySession::WaitForChildExit(std::chrono::milliseconds timeout) {
  return WaitFor([this] { return !Running(); }, "the end of the program", timeout);
}

void PtySession::Type(std::string_view bytes) { SendToChild(bytes.data(), bytes.size()); }

void PtySession::Signal(int signal) {
  if (Running()) {
    kill(child_, signal);
    stopped_ = stopped_ && signal != SIGCONT;
  }
}

void PtySession::Resize(int rows, int columns) {
  screen_.Resize(rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel sends SIGWINCH to the terminal's foreground process group.
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::HangUp() {
  if (master_ >= 0) {
    Pump(0ms);
    close(master_);
    master_ = -1;
    masterOpen_ = false;
  }
}

// The terminal's other side, as any program on it opens it; -1 when it is gone.
int PtySession::OpenSlave() const {
  char name[64];
  if (master_ < 0 || ptsname_r(master_, name, sizeof name) != 0) {
    return -1;
  }
  return open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// Typed bytes that the child has not read yet. poll on the terminal's side waits for the
// kernel's copy of what was typed, so nothing in flight is missed.
bool PtySession::TypedUnread() const {
  int slave = OpenSlave();
  if (slave < 0) {
    return false;  // hung up: nothing more reaches the child
  }
  pollfd in{slave, POLLIN, 0};
  bool unread = poll(&in, 1, 0) > 0 && (in.revents & POLLIN) != 0;
  close(slave);
  return unread;
}

}  // namespace e2e
