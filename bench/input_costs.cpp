#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/measure_helpers.h"
#include "bench/measurements.h"
#include "bench/session_steps.h"

// What inputs cost beyond the first frame: pastes and storms of resizes.
namespace bench {
namespace {

using e2e::PtySession;

// The processor time of an input, the run's less that of a run without it, medians of
// runs; the input's own figures go to measured.
std::optional<double> InputCpuUs(const Settings& settings, const Program& program,
                                 const std::string& dir, int runs,
                                 const std::function<void(PtySession&)>& send,
                                 std::chrono::milliseconds within, Change& measured) {
  auto cpu = [&](bool input) -> std::optional<double> {
    std::string file = dir + "/cpu-" + program.name;
    PtySession session(
        Options(settings.rssWrapper, Concat({file, program.binary}, program.editArguments), dir));
    if (!WaitForFirstFrame(session, program.editReady).ok) {
      return std::nullopt;
    }
    if (input) {
      measured = MeasureInput(
          session, [&] { send(session); }, within);
    }
    Leave(session, program.kind);
    std::vector<long> numbers;
    if (session.WaitForExit(30s)) {
      numbers = ReadNumbers(file);
    }
    return numbers.size() == 2 ? std::optional<double>(static_cast<double>(numbers[1]))
                               : std::nullopt;
  };
  std::vector<double> quiet;
  std::vector<double> with;
  for (int run = 0; run < runs; ++run) {
    std::optional<double> without = cpu(false);
    std::optional<double> withPaste = cpu(true);
    if (without && withPaste) {
      quiet.push_back(*without);
      with.push_back(*withPaste);
    }
  }
  if (quiet.empty()) {
    return std::nullopt;
  }
  return Median(with) - Median(quiet);
}

// A paste of length characters in one write.
std::optional<double> PasteCpuUs(const Settings& settings, const Program& program,
                                 const std::string& dir, int length, int runs, Change& pasted) {
  std::string text = Letters(static_cast<std::size_t>(length));
  return InputCpuUs(
      settings, program, dir, runs, [&](PtySession& session) { session.Type(text); }, 120s, pasted);
}

}  // namespace

// Pastes arrive in one write: 32 characters, which every field takes whole; 2,000, priced
// per character; and, for pelu-id, 200,000, once, as a whole. The peers' streams for that
// one (dialog's would be 16 MB at its 83 bytes per character) are more than the model prices.
void MeasurePastes(const Settings& settings, const Program& program, Figures& figure,
                   const std::string& dir) {
  {
    PtySession session(Options(program.binary, program.editArguments, dir));
    if (WaitForFirstFrame(session, program.editReady).ok) {
      std::string text = Letters(ShortPasteLength);
      figure.shortPaste = MeasureInput(session, [&] { session.Type(text); });
      Trace(settings, program.name, "paste of 32", figure.shortPaste.output);
    }
  }
  if (std::optional<double> us =
          PasteCpuUs(settings, program, dir, LongPasteLength, CpuRuns, figure.longPaste)) {
    figure.longPasteCpuUs = *us / LongPasteLength;
  }
  constexpr double UsPerMs = 1000;
  if (program.kind != Kind::Pelu) {
    return;
  }
  if (std::optional<double> us =
          PasteCpuUs(settings, program, dir, HugePasteLength, 1, figure.hugePaste)) {
    figure.hugePasteCpuMs = *us / UsPerMs;
  }
}

// SIGWINCH to the terminal's foreground group, as a window manager's drag gives it, with
// the size left as it is: nothing to draw. The spacing is by time, as a storm's is.
void MeasureResizeStorm(const Settings& settings, const Program& program, Figures& figure,
                        const std::string& dir) {
  constexpr double UsPerMs = 1000;
  auto storm = [](PtySession& session) {
    for (int i = 0; i < ResizeStormSignals; ++i) {
      session.SignalForeground(SIGWINCH);
      std::this_thread::sleep_for(ResizeStormGap);
    }
  };
  if (std::optional<double> us =
          InputCpuUs(settings, program, dir, CpuRuns, storm, 30s, figure.resizeStorm)) {
    figure.resizeStormCpuMs = *us / UsPerMs;
  }
  Trace(settings, program.name, "resize storm", figure.resizeStorm.output);
}

}  // namespace bench
