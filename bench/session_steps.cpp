#include "bench/session_steps.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "bench/frame_cost.h"

namespace bench {

e2e::SessionOptions Options(const std::string& binary, std::vector<std::string> arguments,
                            const std::string& workingDirectory) {
  e2e::SessionOptions options;
  options.binary = binary;
  options.arguments = std::move(arguments);
  options.workingDirectory = workingDirectory;
  options.term = "xterm-256color";
  options.locale = "C.UTF-8";
  options.rows = 25;
  options.columns = 80;
  return options;
}

Frame WaitForFirstFrame(e2e::PtySession& session, const std::string& text,
                        std::chrono::milliseconds timeout) {
  Frame frame;
  ::testing::AssertionResult shown = session.WaitForScreenText(text, timeout);
  if (shown) {
    shown = session.WaitUntilIdle(timeout);
  }
  if (!shown) {
    std::cerr << shown.message() << "\n";
    return frame;
  }
  frame.ok = true;
  frame.bytes = session.BytesWritten();
  return frame;
}

Snapshot TakeSnapshot(const e2e::PtySession& session) {
  return Replay(session.Output(), session.Rows(), session.Columns());
}

Change MeasureInput(e2e::PtySession& session, const std::function<void()>& send,
                    std::chrono::milliseconds within) {
  Change change;
  Snapshot before = TakeSnapshot(session);
  std::size_t bytes = session.BytesWritten();
  Clock::time_point sent = Clock::now();
  send();
  ::testing::AssertionResult answered = session.WaitUntilIdle(within);
  if (!answered) {
    std::cerr << answered.message() << "\n";
  }
  std::optional<Clock::time_point> last;
  if (answered) {
    last = session.BytesWritten() > bytes ? session.LastRead() : sent;
  }
  if (last) {
    change.ok = true;
    change.bytes = session.BytesWritten() - bytes;
    change.output = session.Output().substr(bytes);
    Snapshot after = TakeSnapshot(session);
    std::string best = BestChange(before, after);
    change.limit = best.size();
    change.limitChecked = Differences(Replay(session.Output().substr(0, bytes) + best,
                                             session.Rows(), session.Columns()),
                                      after)
                              .empty();
    change.milliseconds = std::chrono::duration<double, std::milli>(*last - sent).count();
  }
  return change;
}

double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string Escaped(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1B) {
      text += "\\e";
    } else if (byte == '\\') {
      text += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace bench
