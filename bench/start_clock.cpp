#include "bench/start_clock.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point clockStart;

}  // namespace

std::chrono::steady_clock::time_point LastClockStart() { return clockStart; }

std::optional<StartTime> TimeStart(const e2e::SessionOptions& options,
                                   std::chrono::milliseconds timeout, const IdleCheck& idle) {
  e2e::child::Command command(options);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  int master = -1;
  int slave = -1;
  char slaveName[64];
  if (openpty(&master, &slave, slaveName, nullptr, &size) != 0) {
    return std::nullopt;
  }
  // Kept open to the end, so that the terminal never hangs up meanwhile; the child opens
  // it again as its own.
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  // posix_spawn starts the child in the timer's memory until its exec, so no page table is
  // copied; the new session's first terminal opened becomes its controlling one.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!options.workingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, slaveName, O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
  pid_t child = -1;
  clockStart = Clock::now();
  int failed =
      posix_spawn(&child, command.Argv()[0], &actions, &attributes, command.Argv(), command.Envp());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    child = -1;
  }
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
      std::optional<e2e::IdleReading> reading = idle(child);
      if (time.bytes > 0 && reading && !drain() && idle(child) == reading) {
        time.milliseconds = std::chrono::duration<double, std::milli>(last - clockStart).count();
        result = time;
        break;
      }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  close(slave);
  close(master);
  return result;
}

}  // namespace bench
