#pragma once

// The time from a program's start to the end of its first frame, with as little of the
// timer's own work between the two as it can: the pseudo-terminal and the command line
// are made before the clock starts, the child is started with posix_spawn, and the output is
// only read, never interpreted, until the program waits for a key.

#include <functional>
#include <optional>

#include "e2e/harness/child_process.h"
#include "e2e/harness/process_wait.h"

namespace bench {

struct StartTime {
  double milliseconds = 0;  // the clock's start to the read of the last byte
  std::size_t bytes = 0;
};

// How the clock sees that the program waits for a key, given the child it started.
using IdleCheck = std::function<std::optional<e2e::IdleReading>(pid_t)>;

// Nothing when the program does not come to wait for a key within the timeout.
std::optional<StartTime> TimeStart(const e2e::SessionOptions& options,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                   const IdleCheck& idle = e2e::ReadIdle);

// The moment TimeStart started its last clock: the phases program's marks count from it.
std::chrono::steady_clock::time_point LastClockStart();

}  // namespace bench
