#pragma once

// Steps of a benchmark run on a program in the end-to-end harness's pseudo-terminal.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/replay.h"
#include "e2e/harness/pty_session.h"

namespace bench {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// 80x25, TERM=xterm-256color, LANG=C.UTF-8, as the end-to-end tests run.
e2e::SessionOptions Options(const std::string& binary, std::vector<std::string> arguments,
                            const std::string& workingDirectory);

// The first complete frame: `text` is on the screen and the program waits for a key.
struct Frame {
  bool ok = false;
  std::size_t bytes = 0;
};
Frame WaitForFirstFrame(e2e::PtySession& session, const std::string& text,
                        std::chrono::milliseconds timeout = 10s);

// The terminal as the session's output so far leaves it, its pen included.
Snapshot TakeSnapshot(const e2e::PtySession& session);

// What one input costs: the bytes written in answer and the best known stream for the
// change, checked to draw the same.
struct Change {
  bool ok = false;
  std::size_t bytes = 0;
  std::size_t limit = 0;
  bool limitChecked = false;  // the best known stream gives the same picture
  double milliseconds = 0;    // from the input to the last byte of the answer
  std::string output;         // what was written in answer
};
// Complete when the program has read the input and waits for a key again.
Change MeasureInput(e2e::PtySession& session, const std::function<void()>& send,
                    std::chrono::milliseconds within = 5s);

double Median(std::vector<double> values);

// Bytes as C escapes, for traces.
std::string Escaped(std::string_view bytes);

}  // namespace bench
