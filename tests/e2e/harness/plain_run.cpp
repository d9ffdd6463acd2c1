#include "e2e/harness/plain_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace e2e {

using child::Clock;

PlainRun RunWithoutTerminal(const SessionOptions& options, std::chrono::milliseconds timeout,
                            ReadUntil until) {
  PlainRun run;
  child::Command command(options);
  int out[2];
  int err[2];
  // Closed at exec, so that a daemon the child starts (a tmux server) does not hold them.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return run;
  }
  pid_t process = fork();
  if (process == 0) {
    setsid();  // no controlling terminal, also where the tests run in one
    // Closed at exec: the program gets standard input, output and errors, and nothing else.
    int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(err[0]);
    child::Exec(options, command);
  }
  close(out[1]);
  close(err[1]);
  Clock::time_point end = Clock::now() + timeout;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  int wstatus = 0;
  bool reaped = false;
  while (open > 0 && Clock::now() < end) {
    // Once the child has ended, all it wrote is in the pipes: read until they are empty.
    if (until == ReadUntil::ChildEnds && !reaped) {
      reaped = waitpid(process, &wstatus, WNOHANG) == process;
    }
    const bool ended = until == ReadUntil::ChildEnds && reaped;
    if (poll(fds, 2, ended ? 0 : static_cast<int>(child::PollSlice.count())) <= 0) {
      if (ended) {
        break;
      }
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) {
        continue;
      }
      char buffer[1024];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  while (!reaped && Clock::now() < end) {
    reaped = waitpid(process, &wstatus, WNOHANG) == process;
    if (!reaped) {
      pollfd none{-1, 0, 0};
      poll(&none, 1, 10);
    }
  }
  if (!reaped) {
    kill(process, SIGKILL);
    waitpid(process, &wstatus, 0);
    ADD_FAILURE() << "the program did not end within " << timeout.count() << " ms";
  }
  run.status = child::StatusOf(wstatus);
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) {
      close(fd.fd);
    }
  }
  return run;
}

}  // namespace e2e
