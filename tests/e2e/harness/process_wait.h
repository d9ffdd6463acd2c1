#pragma once

// Whether a process can write more without being given something, as /proc shows it.

#include <sys/types.h>

#include <optional>
#include <string>

namespace e2e {

struct IdleReading {
  std::string state;          // two equal ones mean that the process did not wake between
  bool waitsToWrite = false;  // for its terminal to take output: typed input waits too
  bool operator==(const IdleReading&) const = default;
};

// A process that waits with no timeout (for input, for its terminal, for its own
// children), is stopped or has ended, and the same of all its descendants; nothing while
// one of them may still go on by itself (running, a wait with a timeout, a signal pending).
std::optional<IdleReading> ReadIdle(pid_t pid);

}  // namespace e2e
