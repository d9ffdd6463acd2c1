// The first frame of pelu-id on Linux and of pelu-id.exe under wine, each started in the
// end-to-end harness's pseudo-terminal and timed the same way: from the start of the
// child to the screen complete with the cursor in place, and the bytes that came to the
// terminal meanwhile (under wine, what wine's console sends for the Win32 calls).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/form_steps.h"
#include "e2e/pty_session.h"
#include "e2e/wine/wine_run.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int Runs = 11;

struct Sample {
  double ms;
  std::size_t bytes;
};

enum class Screen { ColorQuestion, Form };

Sample Measure(const e2e::SessionOptions& options, Screen screen) {
  const Clock::time_point start = Clock::now();
  e2e::PtySession session(options);
  const bool shown = screen == Screen::Form ? e2e::WaitForEditor(session, 1, 30s)
                                            : e2e::WaitForColorQuestion(session, 30s);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return Sample{shown ? ms : -1, session.BytesWritten()};
}

struct Row {
  std::vector<double> ms;
  std::size_t bytes = 0;
};

std::string Figures(Row row) {
  std::sort(row.ms.begin(), row.ms.end());
  char text[64];
  std::snprintf(text, sizeof text, "%.1f / %.1f ms, %zu bytes", row.ms.front(),
                row.ms[row.ms.size() / 2], row.bytes);
  return text;
}

}  // namespace

int main() {
  if (std::string missing = e2e::wine::Missing(); !missing.empty()) {
    std::printf("pelu-id.exe under wine: not measured: %s\n", missing.c_str());
    return 0;
  }
  std::printf("first frame in the harness's terminal, min / median of %d, interleaved:\n", Runs);
  for (Screen screen : {Screen::ColorQuestion, Screen::Form}) {
    e2e::SessionOptions native{};
    if (screen == Screen::Form) {
      native.arguments = {"INSTALL"};
    }
    const e2e::SessionOptions windows = e2e::wine::Options(native);
    Row linuxRow;
    Row wineRow;
    for (int run = 0; run < Runs; ++run) {
      const Sample onLinux = Measure(native, screen);
      const Sample underWine = Measure(windows, screen);
      linuxRow.ms.push_back(onLinux.ms);
      linuxRow.bytes = onLinux.bytes;
      wineRow.ms.push_back(underWine.ms);
      wineRow.bytes = underWine.bytes;
    }
    std::printf("  %-14s pelu-id: %s;  pelu-id.exe under wine: %s\n",
                screen == Screen::Form ? "form" : "colour test", Figures(linuxRow).c_str(),
                Figures(wineRow).c_str());
  }
  return 0;
}
