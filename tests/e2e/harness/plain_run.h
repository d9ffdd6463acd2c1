#pragma once

// The program run without a terminal: in a session of its own without a controlling
// terminal, standard input from /dev/null, output and errors into pipes, for the modes
// that need no terminal and for other tools' command lines.

#include <chrono>
#include <string>

#include "e2e/harness/child_process.h"

namespace e2e {

struct PlainRun {
  ExitStatus status;
  std::string out;
  std::string err;
};
// Output is read until every holder of the pipes has closed them, or only until the
// child has ended: helpers it left behind (wine's) may hold them long after.
enum class ReadUntil { PipesClose, ChildEnds };
PlainRun RunWithoutTerminal(const SessionOptions& options,
                            std::chrono::milliseconds timeout = DefaultTimeout,
                            ReadUntil until = ReadUntil::PipesClose);

}  // namespace e2e
