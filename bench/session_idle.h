#pragma once

// Whether a whole run waits, where more than the started child takes part: under wine
// the console host conhost.exe, which the program's start makes outside the child's tree
// but in its session, and the prefix's wine server, which every call of theirs goes
// through. A thread waiting for the server looks the same as one waiting for a key, so
// only all of them asleep, and the server too, say that nothing is under way.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "e2e/harness/process_wait.h"

namespace bench {

// The wine server of the prefix (it works in a folder named by the prefix's device and
// inode); -1 when none runs.
pid_t WineServer(const std::string& prefix);

// Ends what is left of the session's process group (wine's console host outlives the
// program) and waits until no process of the session is there, not even as a zombie, so
// that the next start does not share the machine with this one's end. A start right after
// the kill took about twice as long under wine. False on the timeout.
bool EndSession(pid_t leader, std::chrono::milliseconds timeout);

// e2e::ReadIdle of every process of the session the child leads, with every other thread
// of theirs and every thread of the server (-1: none) asleep; two equal readings mean that
// none of them woke between.
std::optional<e2e::IdleReading> ReadSessionIdle(pid_t leader, pid_t server);

}  // namespace bench
