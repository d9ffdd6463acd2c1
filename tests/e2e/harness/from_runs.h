#pragma once

// pelu-id --from runs started side by side, for the tests of runs at the same moment.

#include <sys/types.h>

#include <filesystem>

namespace e2e {

// pelu-id --from INPUT [--overwrite] in FOLDER, standard input and output /dev/null, its
// standard error into ERRORS; the process id. With a gate (a pipe), the run waits until
// every writing end of it is closed, so that many start at one moment.
pid_t SpawnFrom(const std::filesystem::path& folder, const std::filesystem::path& input,
                bool overwrite, const std::filesystem::path& errors = "/dev/null",
                const int (*gate)[2] = nullptr);

// The exit code that a wait status stands for, 128 + n for a signal n.
int ExitCodeOf(int status);
// Waits for the run, and its exit code.
int ExitCode(pid_t pid);

}  // namespace e2e
