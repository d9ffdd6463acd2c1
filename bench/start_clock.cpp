#include "bench/start_clock.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include "e2e/process_wait.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point clockStart;

}  // namespace

std::chrono::steady_clock::time_point LastClockStart() { return clockStart; }

std::optional<StartTime> TimeStart(const e2e::SessionOptions& options,
                                   std::chrono::milliseconds timeout) {
  e2e::child::Command command(options);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    return std::nullopt;
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  clockStart = Clock::now();
  // vfork: the child shares the timer's memory until its exec, so no page table is copied.
  pid_t child = vfork();
  if (child == 0) {
    close(master);
    if (login_tty(slave) != 0) {
      _exit(126);
    }
    e2e::child::Exec(options, command);
  }
  close(slave);
  std::optional<StartTime> result;
  if (child > 0) {
    StartTime time;
    Clock::time_point last = clockStart;
    // Reads all that is there; true when anything came.
    auto drain = [&] {
      bool any = false;
      char buffer[65536];
      for (ssize_t got = 0; (got = read(master, buffer, sizeof buffer)) > 0;) {
        last = Clock::now();
        time.bytes += static_cast<std::size_t>(got);
        any = true;
      }
      return any;
    };
    for (Clock::time_point end = clockStart + timeout; Clock::now() < end;) {
      pollfd in{master, POLLIN, 0};
      if (poll(&in, 1, 2) > 0) {
        drain();
        continue;
      }
      // The program waits for a key, all it wrote is read, and it did not wake meanwhile.
      std::optional<e2e::IdleReading> idle = e2e::ReadIdle(child);
      if (time.bytes > 0 && idle && !drain() && e2e::ReadIdle(child) == idle) {
        time.milliseconds = std::chrono::duration<double, std::milli>(last - clockStart).count();
        result = time;
        break;
      }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  close(master);
  return result;
}

}  // namespace bench
