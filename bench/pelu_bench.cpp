// pelu-id against dialog and whiptail, every figure from the same run, printed as one
// table. Times are medians of interleaved runs: the machine may be busy, so compare the
// columns of one table, not tables of different runs.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/measurements.h"

namespace {

using bench::Change;
using bench::Figures;
using bench::Kind;
using bench::Program;

std::string Number(double value, int decimals = 0) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A figure against the best known one; '?' where that stream did not check out.
std::string Against(std::size_t bytes, std::size_t best, bool checked) {
  return std::to_string(bytes) + " (" + std::to_string(best) + (checked ? "" : "?") + ")";
}

// "median/max (best known)" of changes; the best known given is the median one.
std::string Changes(const std::vector<Change>& changes) {
  std::vector<double> bytes;
  std::vector<double> best;
  bool checked = true;
  for (const Change& change : changes) {
    if (change.ok) {
      bytes.push_back(static_cast<double>(change.bytes));
      best.push_back(static_cast<double>(change.limit));
      checked = checked && change.limitChecked;
    }
  }
  if (bytes.empty()) {
    return "-";
  }
  return Number(bench::Median(bytes)) + "/" +
         Number(*std::max_element(bytes.begin(), bytes.end())) + " (" +
         Number(bench::Median(best)) + (checked ? "" : "?") + ")";
}

std::string OneChange(const Change& change) {
  return change.ok ? Against(change.bytes, change.limit, change.limitChecked) : "-";
}

std::string Frame(const bench::FrameBytes& frame) {
  if (frame.bytes == 0) {
    return "-";
  }
  return std::to_string(frame.bytes) + " / " + std::to_string(frame.best) +
         (frame.checked ? "" : "?") + " " +
         Number(static_cast<double>(frame.bytes) / static_cast<double>(frame.best), 2);
}

std::string Ms(const std::vector<double>& values) {
  return values.empty() ? "-" : Number(bench::Median(values), 2);
}

std::string MinMedian(const std::vector<double>& values) {
  return values.empty() ? "-"
                        : Number(*std::min_element(values.begin(), values.end()), 2) + " / " +
                              Number(bench::Median(values), 2);
}

void PrintRow(const std::string& figure, const std::vector<std::string>& cells) {
  std::printf(cells.empty() ? "%s" : "%-50s", figure.c_str());
  for (const std::string& cell : cells) {
    std::printf(" %17s", cell.c_str());
  }
  std::printf("\n");
}

void PrintTable(const bench::Settings& settings, const std::vector<Program>& programs,
                const std::vector<Figures>& figures) {
  auto row = [&](const std::string& figure, auto cell) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < programs.size(); ++i) {
      cells.push_back(cell(programs[i], figures[i]));
    }
    PrintRow(figure, cells);
  };
  // A figure of pelu-id's alone.
  auto own = [&](const std::string& figure, const std::string& value) {
    PrintRow(figure, {value, "-", "-"});
  };
  std::vector<std::string> names;
  names.reserve(programs.size());
  for (const Program& program : programs) {
    names.push_back(program.name);
  }
  PrintRow("", names);
  const Figures& pelu = figures[0];
  std::string runs = std::to_string(settings.runs);
  // Medians against a baseline's median.
  auto ratio = [](const std::vector<double>& values, const std::vector<double>& baseline) {
    return values.empty() || baseline.empty()
               ? std::string("-")
               : Number(bench::Median(values) / bench::Median(baseline), 2);
  };
  PrintRow("first frame ms, min / median of " + runs + ", interleaved:", {});
  own("  static program, no library, pelu-id's bytes", MinMedian(pelu.staticMs));
  own("  dynamic C library program, the same bytes", MinMedian(pelu.dynamicMs));
  own("  the same, loading libtinfo too", MinMedian(pelu.librariesMs));
  own("  the floor: that, setlocale and setupterm", MinMedian(pelu.floorMs));
  row("  form/inputbox", [](const Program&, const Figures& f) { return MinMedian(f.editFrameMs); });
  row("    / static program, medians",
      [&](const Program&, const Figures& f) { return ratio(f.editFrameMs, pelu.staticMs); });
  row("    / dynamic program, medians",
      [&](const Program&, const Figures& f) { return ratio(f.editFrameMs, pelu.dynamicMs); });
  row("    / the floor, medians",
      [&](const Program&, const Figures& f) { return ratio(f.editFrameMs, pelu.floorMs); });
  own("  form in a 300x100 terminal", MinMedian(pelu.bigEditFrameMs));
  own("  static program, 300x100", MinMedian(pelu.bigStaticMs));
  own("  dynamic program, 300x100", MinMedian(pelu.bigDynamicMs));
  own("    form / static program, 300x100", ratio(pelu.bigEditFrameMs, pelu.bigStaticMs));
  own("    form / dynamic program, 300x100", ratio(pelu.bigEditFrameMs, pelu.bigDynamicMs));
  own("  colour test", MinMedian(pelu.colorFrameMs));
  PrintRow("start-up phases ms, median:", {});
  for (std::size_t phase = 0; phase < bench::PhaseNames.size(); ++phase) {
    std::vector<double> values;
    for (const bench::Phases& phases : pelu.phases) {
      values.push_back(phases[phase]);
    }
    own("  " + std::string(bench::PhaseNames[phase]), Ms(values));
  }
  row("files opened in a run / terminfo files read", [](const Program&, const Figures& f) {
    return f.opens ? std::to_string(*f.opens) + " / " + std::to_string(*f.terminfoReads)
                   : std::string("-");
  });
  own("first frame bytes / best known, ratio: colour test", Frame(pelu.colorFrame));
  row("first frame bytes / best known, ratio: form",
      [](const Program&, const Figures& f) { return Frame(f.editFrame); });
  row("start bytes: before the first frame's sgr0 and clear", [](const Program&, const Figures& f) {
    return f.editFrame.bytes == 0 ? std::string("-") : std::to_string(f.editFrame.start);
  });
  row("end bytes: from Enter in a yes/no box to the exit", [](const Program&, const Figures& f) {
    return f.endBytes ? std::to_string(*f.endBytes) : std::string("-");
  });
  row("typed char bytes, median/max of 32 (best known)",
      [](const Program&, const Figures& f) { return Changes(f.typed); });
  row("Backspace bytes, median/max of 8 (best known)",
      [](const Program&, const Figures& f) { return Changes(f.backspaces); });
  row("Left bytes, median/max of 8 (best known)",
      [](const Program&, const Figures& f) { return Changes(f.lefts); });
  row("Home bytes (best known)",
      [](const Program&, const Figures& f) { return OneChange(f.home); });
  row("Right in the message box bytes (best known)",
      [](const Program&, const Figures& f) { return OneChange(f.right); });
  row("paste of 32 chars: bytes (best known)",
      [](const Program&, const Figures& f) { return OneChange(f.shortPaste); });
  row("paste of 32 chars: ms to the last byte", [](const Program&, const Figures& f) {
    return f.shortPaste.ok ? Number(f.shortPaste.milliseconds, 2) : std::string("-");
  });
  row("paste of 2000 chars: bytes per char", [](const Program&, const Figures& f) {
    return f.longPaste.ok
               ? Number(static_cast<double>(f.longPaste.bytes) / bench::LongPasteLength, 2)
               : std::string("-");
  });
  row("paste of 2000 chars: CPU us per char", [](const Program&, const Figures& f) {
    return f.longPasteCpuUs ? Number(*f.longPasteCpuUs, 2) : std::string("-");
  });
  row("paste of 200000 chars: bytes / CPU ms", [](const Program&, const Figures& f) {
    return f.hugePaste.ok && f.hugePasteCpuMs
               ? std::to_string(f.hugePaste.bytes) + " / " + Number(*f.hugePasteCpuMs, 0)
               : std::string("-");
  });
  row("1000 SIGWINCH 2 ms apart, same size: bytes / CPU ms", [](const Program&, const Figures& f) {
    return f.resizeStorm.ok && f.resizeStormCpuMs
               ? std::to_string(f.resizeStorm.bytes) + " / " + Number(*f.resizeStormCpuMs, 1)
               : std::string("-");
  });
  row("peak resident memory kB (ru_maxrss)", [](const Program&, const Figures& f) {
    return f.rssKb < 0 ? std::string("-") : std::to_string(f.rssKb);
  });
  row("executable bytes: as built / stripped", [](const Program& p, const Figures& f) {
    if (p.kind != Kind::Pelu) {
      return std::to_string(f.size);  // as packaged
    }
    return std::to_string(f.size) + " / " +
           (f.strippedSize == 0 ? std::string("-") : std::to_string(f.strippedSize));
  });
  row("shared libraries beyond libc and libm, bytes",
      [](const Program&, const Figures& f) { return std::to_string(f.librarySize); });
  row("instructions to the editor and out (callgrind)", [](const Program&, const Figures& f) {
    return f.startInstructions ? Number(*f.startInstructions) : std::string("-");
  });
  row("instructions per key (callgrind, " + std::to_string(settings.callgrindKeys) + " keys)",
      [](const Program&, const Figures& f) {
        return f.instructionsPerKey ? Number(*f.instructionsPerKey) : std::string("-");
      });
}

bool Option(std::string_view argument, std::string_view name, std::string& value) {
  if (argument.rfind(name, 0) != 0 || argument.size() <= name.size() ||
      argument[name.size()] != '=') {
    return false;
  }
  value = argument.substr(name.size() + 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bench::Settings settings;
  for (int i = 1; i < argc; ++i) {
    std::string runs;
    std::string keys;
    std::string_view argument = argv[i];
    if (!(Option(argument, "--pelu", settings.pelu) ||
          Option(argument, "--stripped", settings.peluStripped) ||
          Option(argument, "--dialog", settings.dialog) ||
          Option(argument, "--whiptail", settings.whiptail) ||
          Option(argument, "--valgrind", settings.valgrind) ||
          Option(argument, "--strace", settings.strace) || Option(argument, "--runs", runs) ||
          Option(argument, "--keys", keys) || (argument == "--trace" && (settings.trace = true)))) {
      std::cerr << "usage: pelu_bench [--pelu=FILE] [--stripped=FILE] [--dialog=FILE]\n"
                   "       [--whiptail=FILE] [--valgrind=FILE] [--strace=FILE] [--runs=N]\n"
                   "       [--keys=N] [--trace]\n";
      return 2;
    }
    if (!runs.empty()) {
      settings.runs = std::max(1, std::atoi(runs.c_str()));
    }
    if (!keys.empty()) {
      settings.callgrindKeys = std::max(2, std::atoi(keys.c_str()));
    }
  }
  const std::string inputPrompt = "Bitte geben Sie den Text ein:";
  std::vector<Program> programs = {
      {"pelu-id", Kind::Pelu, settings.pelu, {"INSTALL"}, "4. Zeile:"},
      {"dialog",
       Kind::Dialog,
       settings.dialog,
       {"--inputbox", inputPrompt, "10", "60"},
       inputPrompt},
      {"whiptail",
       Kind::Whiptail,
       settings.whiptail,
       {"--inputbox", inputPrompt, "10", "60"},
       inputPrompt},
  };
  std::string pattern = (std::filesystem::temp_directory_path() / "pelu-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = pattern;
  std::vector<Figures> figures(programs.size());

  std::cerr << "first frames ...\n";
  bench::MeasureFirstFrames(settings, programs, figures, dir);
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const Program& program = programs[i];
    std::cerr << program.name << ": editing, pastes, opened files ...\n";
    bench::MeasureEditing(settings, program, figures[i], dir);
    if (program.kind != Kind::Pelu) {
      bench::MeasureMessageBox(settings, program, figures[i], dir);
    }
    bench::MeasurePastes(settings, program, figures[i], dir);
    bench::MeasureResizeStorm(settings, program, figures[i], dir);
    if (std::filesystem::exists(settings.strace)) {
      bench::CountOpens(settings, program, figures[i], dir);
    }
    std::error_code error;
    figures[i].size = std::filesystem::file_size(program.binary, error);
    figures[i].librarySize = bench::LibrarySize(program.binary);
  }
  if (!settings.peluStripped.empty()) {
    std::error_code error;
    figures[0].strippedSize = std::filesystem::file_size(settings.peluStripped, error);
  }
  if (std::filesystem::exists(settings.valgrind)) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      std::cerr << programs[i].name << ": callgrind ...\n";
      std::optional<double> idle = bench::CountInstructions(settings, programs[i], 0, dir);
      std::optional<double> busy =
          bench::CountInstructions(settings, programs[i], settings.callgrindKeys, dir);
      figures[i].startInstructions = idle;
      if (idle && busy) {
        figures[i].instructionsPerKey = (*busy - *idle) / settings.callgrindKeys;
      }
    }
  }
  PrintTable(settings, programs, figures);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
