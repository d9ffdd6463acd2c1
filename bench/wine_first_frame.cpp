// The first frame of pelu-id on Linux and of pelu-id.exe under wine, timed by the start
// clock: from the spawn to the read of the last byte, once every process of the run waits
// with all its output read. Under wine the clock takes in wine's whole start with a warm
// wine server (the wine script, the loader, the server connection, the console host
// conhost.exe that it starts) and the bytes are what conhost sends for the program's
// Win32 calls. The range of the bytes shows a clock stopped before a frame was complete.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/session_idle.h"
#include "bench/start_clock.h"
#include "e2e/wine/wine_run.h"

namespace {

constexpr int Runs = 21;

struct Row {
  std::vector<double> ms;
  std::vector<std::size_t> bytes;
};

double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

std::string Figures(const Row& row) {
  if (row.ms.empty()) {
    return "not measured";
  }
  const auto [fewest, most] = std::minmax_element(row.bytes.begin(), row.bytes.end());
  std::string text = std::to_string(*fewest);
  if (*most != *fewest) {
    text += "-" + std::to_string(*most);
  }
  char figures[160];
  std::snprintf(figures, sizeof figures, "%.1f / %.1f ms, %s bytes",
                *std::min_element(row.ms.begin(), row.ms.end()), Median(row.ms), text.c_str());
  text = figures;
  if (row.ms.size() < Runs) {
    text += " (" + std::to_string(row.ms.size()) + " came to wait)";
  }
  return text;
}

void Add(Row& row, const std::optional<bench::StartTime>& time) {
  if (time) {
    row.ms.push_back(time->milliseconds);
    row.bytes.push_back(time->bytes);
  }
}

}  // namespace

int main() {
  if (std::string missing = e2e::wine::Missing(); !missing.empty()) {
    std::printf("pelu-id.exe under wine: not measured: %s\n", missing.c_str());
    return 0;
  }
  if (std::string unfit = e2e::wine::Unfit(); !unfit.empty()) {
    std::fprintf(stderr, "pelu-id.exe under wine: %s\n", unfit.c_str());
    return 1;
  }
  // wineserver -p returns before its server has settled in the prefix's folder.
  pid_t server = bench::WineServer(PELU_WINE_PREFIX);
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       server < 0 && std::chrono::steady_clock::now() < end;
       server = bench::WineServer(PELU_WINE_PREFIX)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (server < 0) {
    std::printf("pelu-id.exe under wine: not measured: no wine server runs for %s\n",
                PELU_WINE_PREFIX);
    return 0;
  }
  // All timed alike: the session's processes asleep, and under wine its server too. The
  // child the clock started leads the session.
  pid_t leader = -1;
  const bench::IdleCheck onLinux = [&leader](pid_t child) {
    leader = child;
    return bench::ReadSessionIdle(child, -1);
  };
  const bench::IdleCheck underWine = [&leader, server](pid_t child) {
    leader = child;
    return bench::ReadSessionIdle(child, server);
  };
  e2e::SessionOptions form{};
  form.arguments = {"INSTALL"};
  const e2e::SessionOptions floor = e2e::wine::Options(PELU_WINDOWS_FLOOR, {});
  struct Case {
    const char* name;
    e2e::SessionOptions options;
    std::chrono::seconds timeout;
    const bench::IdleCheck& idle;
    Row row;
  } cases[] = {
      {"colour test, pelu-id on Linux", {}, std::chrono::seconds(10), onLinux, {}},
      {"colour test, pelu-id.exe under wine",
       e2e::wine::Options(e2e::SessionOptions{}),
       std::chrono::seconds(30),
       underWine,
       {}},
      {"form, pelu-id on Linux", form, std::chrono::seconds(10), onLinux, {}},
      {"form, pelu-id.exe under wine",
       e2e::wine::Options(form),
       std::chrono::seconds(30),
       underWine,
       {}},
      {"console floor under wine (bench/console_floor.c)",
       floor,
       std::chrono::seconds(30),
       underWine,
       {}},
  };
  // Every case once in each run, so that a change of the machine's load meets them all.
  for (int run = 0; run < Runs; ++run) {
    for (Case& each : cases) {
      Add(each.row, bench::TimeStart(each.options, each.timeout, each.idle));
      if (!bench::EndSession(leader, std::chrono::seconds(30))) {
        std::printf("%s: its processes did not end\n", each.name);
        return 1;
      }
    }
  }
  std::printf("first frame, min / median of %d, interleaved; bytes to the frame:\n", Runs);
  for (const Case& each : cases) {
    std::printf("  %-50s %s\n", each.name, Figures(each.row).c_str());
  }
  const Row& floorRow = cases[4].row;
  for (const Case* each : {&cases[1], &cases[3]}) {
    if (!each->row.ms.empty() && !floorRow.ms.empty()) {
      std::printf("  %-50s %.2f\n", (std::string(each->name) + " / floor, medians").c_str(),
                  Median(each->row.ms) / Median(floorRow.ms));
    }
  }
  return 0;
}
