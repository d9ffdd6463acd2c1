#include "bench/measurements.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "bench/frame_cost.h"
#include "bench/measure_helpers.h"
#include "bench/start_clock.h"

namespace bench {
namespace {

using e2e::Key;
using e2e::PtySession;

constexpr const char* ColorQuestion = "Sehen Sie in dieser Box 16 verschiedene Farben? (J/N)";
// From pelu-id's own start bytes; a peer's from the modes every program sends.
FrameBytes Price(const PtySession& session, std::size_t bytes, Kind kind) {
  Snapshot shot = TakeSnapshot(session);
  std::string own = SessionStart(session.Output());
  std::string start = kind == Kind::Pelu ? own : StartModes();
  std::string best = start + BestFullFrame(shot);
  return FrameBytes{bytes, best.size(), Differences(Replay(best), shot).empty(), own.size()};
}

// The phases program's marks as durations, the first from the start of the run.
std::optional<Phases> ReadPhases(const std::string& path, Clock::time_point start) {
  std::vector<long> marks = ReadNumbers(path);
  if (marks.size() != PhaseNames.size()) {
    return std::nullopt;
  }
  Phases phases{};
  double from = std::chrono::duration<double, std::milli>(start.time_since_epoch()).count();
  for (std::size_t i = 0; i < marks.size(); ++i) {
    double at = static_cast<double>(marks[i]) / 1e6;
    phases[i] = at - from;
    from = at;
  }
  return phases;
}

// Enter in a yes/no box, and everything written from it to the exit.
std::optional<std::size_t> MeasureEnd(const Settings& settings, const Program& program,
                                      PtySession& session) {
  std::size_t before = session.Output().size();
  session.Press(Key::Enter);
  if (!session.WaitForExit(5s)) {
    return std::nullopt;
  }
  Trace(settings, program.name, "the end", session.Output().substr(before));
  return session.Output().size() - before;
}

}  // namespace

void MeasureFirstFrames(const Settings& settings, const std::vector<Program>& programs,
                        std::vector<Figures>& figures, const std::string& dir) {
  // The bytes of each first screen, once, in the harness's terminal that reads them.
  std::string formBytes;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const Program& program = programs[i];
    auto price = [&](const std::vector<std::string>& arguments, const std::string& ready,
                     FrameBytes& bytes, const char* what) {
      PtySession session(Options(program.binary, arguments, dir));
      if (Frame frame = WaitForFirstFrame(session, ready); frame.ok) {
        Trace(settings, program.name, what, session.Output());
        bytes = Price(session, frame.bytes, program.kind);
        if (i == 0 && what == std::string_view("first frame")) {
          formBytes = session.Output();
        }
      }
    };
    price(program.editArguments, program.editReady, figures[i].editFrame, "first frame");
    if (program.kind == Kind::Pelu) {
      price({}, ColorQuestion, figures[i].colorFrame, "colour test");
    }
  }

  enum class What {
    Color,
    Edit,
    BigEdit,
    Static,
    BigStatic,
    Dynamic,
    BigDynamic,
    Libraries,
    Floor,
    Phases
  };
  struct Screen {
    std::size_t program;
    What what;
    e2e::SessionOptions options;
  };
  std::vector<Screen> screens;
  const std::string marks = dir + "/phases";
  auto big = [](e2e::SessionOptions options) {
    options.rows = 100;
    options.columns = 300;
    return options;
  };
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const Program& program = programs[i];
    if (program.kind == Kind::Pelu) {
      e2e::SessionOptions staticOne = Options(settings.baseline, {formBytes}, dir);
      e2e::SessionOptions dynamicOne = Options(settings.dynamicBaseline, {formBytes}, dir);
      screens.push_back({i, What::Static, staticOne});
      screens.push_back({i, What::Dynamic, dynamicOne});
      screens.push_back(
          {i, What::Libraries, Options(settings.librariesBaseline, {formBytes}, dir)});
      screens.push_back({i, What::Floor, Options(settings.floor, {formBytes}, dir)});
      screens.push_back({i, What::Color, Options(program.binary, {}, dir)});
      screens.push_back(
          {i, What::BigEdit, big(Options(program.binary, program.editArguments, dir))});
      screens.push_back({i, What::BigStatic, big(staticOne)});
      screens.push_back({i, What::BigDynamic, big(dynamicOne)});
      screens.push_back(
          {i, What::Phases, Options(settings.phases, {marks, program.binary, "INSTALL"}, dir)});
    }
    screens.push_back({i, What::Edit, Options(program.binary, program.editArguments, dir)});
  }
  for (int run = 0; run < settings.runs; ++run) {
    for (const Screen& screen : screens) {
      Figures& figure = figures[screen.program];
      std::filesystem::remove(marks);
      std::optional<StartTime> time = TimeStart(screen.options);
      if (!time) {
        std::cerr << programs[screen.program].name << ": no first frame\n";
        continue;
      }
      switch (screen.what) {
        case What::Color:
          figure.colorFrameMs.push_back(time->milliseconds);
          break;
        case What::Edit:
          figure.editFrameMs.push_back(time->milliseconds);
          break;
        case What::BigEdit:
          figure.bigEditFrameMs.push_back(time->milliseconds);
          break;
        case What::Static:
          figure.staticMs.push_back(time->milliseconds);
          break;
        case What::BigStatic:
          figure.bigStaticMs.push_back(time->milliseconds);
          break;
        case What::Dynamic:
          figure.dynamicMs.push_back(time->milliseconds);
          break;
        case What::BigDynamic:
          figure.bigDynamicMs.push_back(time->milliseconds);
          break;
        case What::Libraries:
          figure.librariesMs.push_back(time->milliseconds);
          break;
        case What::Floor:
          figure.floorMs.push_back(time->milliseconds);
          break;
        case What::Phases:
          if (std::optional<Phases> phases = ReadPhases(marks, LastClockStart())) {
            figure.phases.push_back(*phases);
          }
          break;
      }
    }
  }
}

// Typing, deleting and moving in the line editor, started through the memory meter.
void MeasureEditing(const Settings& settings, const Program& program, Figures& figure,
                    const std::string& dir) {
  std::string rssFile = dir + "/rss-" + program.name;
  PtySession session(
      Options(settings.rssWrapper, Concat({rssFile, program.binary}, program.editArguments), dir));
  if (!WaitForFirstFrame(session, program.editReady).ok) {
    std::cerr << program.name << ": no line editor\n";
    return;
  }
  const std::string typed = Letters(TypedCount);
  for (int i = 0; i < TypedCount; ++i) {
    figure.typed.push_back(MeasureInput(session, [&] { session.Type(typed.substr(i, 1)); }));
  }
  for (int i = 0; i < BackspaceCount; ++i) {
    figure.backspaces.push_back(MeasureInput(session, [&] { session.Press(Key::Backspace); }));
  }
  for (int i = 0; i < LeftCount; ++i) {
    figure.lefts.push_back(MeasureInput(session, [&] { session.Press(Key::Left); }));
  }
  figure.home = MeasureInput(session, [&] { session.Press(Key::Home); });
  if (program.kind == Kind::Pelu) {
    // The confirmation box comes after the fourth line.
    for (int line = 0; line < 4; ++line) {
      session.Press(Key::Enter);
    }
    if (WaitForFirstFrame(session, Question).ok) {
      figure.right = MeasureInput(session, [&] { session.Press(Key::Right); });
      Trace(settings, program.name, "Right in the message box", figure.right.output);
      MeasureInput(session, [&] { session.Press(Key::Left); });
      std::filesystem::remove(dir + "/pelu.ID");  // JA then writes at once
      figure.endBytes = MeasureEnd(settings, program, session);
    }
  }
  Trace(settings, program.name, "typed char", figure.typed[1].output);
  Trace(settings, program.name, "Backspace", figure.backspaces[0].output);
  Trace(settings, program.name, "Left", figure.lefts[0].output);
  Trace(settings, program.name, "Home", figure.home.output);
  if (!figure.endBytes) {
    Leave(session, program.kind);
  }
  if (session.WaitForExit(5s)) {
    std::vector<long> numbers = ReadNumbers(rssFile);
    figure.rssKb = numbers.empty() ? -1 : numbers[0];
  }
}

// Right in a yes/no box: the peers' own box.
void MeasureMessageBox(const Settings& settings, const Program& program, Figures& figure,
                       const std::string& dir) {
  PtySession session(Options(program.binary, {"--yesno", Question, "8", "40"}, dir));
  if (WaitForFirstFrame(session, Question).ok) {
    figure.right = MeasureInput(session, [&] { session.Press(Key::Right); });
    Trace(settings, program.name, "Right in the message box", figure.right.output);
    figure.endBytes = MeasureEnd(settings, program, session);
  }
}

// Every file opened in a run to the first frame and out, as strace sees them.
void CountOpens(const Settings& settings, const Program& program, Figures& figure,
                const std::string& dir) {
  std::string log = dir + "/opens-" + program.name;
  PtySession session(
      Options(settings.strace,
              Concat({"-f", "-q", "-e", "trace=open,openat", "-o", log, program.binary},
                     program.editArguments),
              dir));
  if (!WaitForFirstFrame(session, program.editReady, 20s).ok) {
    std::cerr << program.name << ": no first frame under strace\n";
    return;
  }
  Leave(session, program.kind);
  // The log's last line tells the program's end; strace itself may wait on for the
  // harness's place holders in the session.
  auto logged = [&] {
    std::ifstream text(log);
    return std::string(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>())
               .find("+++ exited") != std::string::npos;
  };
  if (auto ended = session.WaitFor(logged, "the program's end in strace's log", 10s); !ended) {
    std::cerr << program.name << " under strace: " << ended.message() << "\n";
    return;
  }
  std::ifstream in(log);
  int opens = 0;
  int terminfo = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("open") == std::string::npos) {
      continue;
    }
    ++opens;
    terminfo +=
        line.find("/terminfo/") != std::string::npos && line.find("= -1") == std::string::npos ? 1
                                                                                               : 0;
  }
  figure.opens = opens;
  figure.terminfoReads = terminfo;
}

namespace {

std::optional<double> CallgrindTotal(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::optional<double> total;
  while (std::getline(in, line)) {
    for (std::string_view label : {"totals:", "summary:"}) {
      if (line.rfind(label, 0) == 0) {
        total = std::strtod(line.c_str() + label.size(), nullptr);
      }
    }
  }
  return total;
}

}  // namespace

// Instructions of a run under callgrind that types `keys` keys: a letter and Backspace in
// turn, each waited for, so that no update is skipped for input already waiting.
std::optional<double> CountInstructions(const Settings& settings, const Program& program, int keys,
                                        const std::string& dir) {
  std::string out = dir + "/callgrind-" + program.name + "-" + std::to_string(keys);
  PtySession session(
      Options(settings.valgrind,
              Concat({"--tool=callgrind", "-q", "--callgrind-out-file=" + out, program.binary},
                     program.editArguments),
              dir));
  if (!WaitForFirstFrame(session, program.editReady, 120s).ok) {
    std::cerr << program.name << ": no line editor under callgrind\n";
    return std::nullopt;
  }
  int column = session.CursorColumn();
  int row = session.CursorRow();
  const std::string empty = session.Text(column, row, 1);  // a field's blank may be '_'
  for (int key = 0; key < keys; ++key) {
    bool letter = key % 2 == 0;
    if (letter) {
      session.Type("A");
    } else {
      session.Press(Key::Backspace);
    }
    auto done = [&] {
      return session.CursorColumn() == column + (letter ? 1 : 0) &&
             session.Text(column, row, 1) == (letter ? "A" : empty);
    };
    if (!session.WaitFor(done, "the key's answer", 20s)) {
      std::cerr << program.name << ": key " << key << " under callgrind not shown; wrote "
                << Escaped(session.Output()) << "\n";
      return std::nullopt;
    }
  }
  Leave(session, program.kind);
  if (!session.WaitForExit(120s)) {
    return std::nullopt;
  }
  return CallgrindTotal(out);
}

// The files of the shared libraries the program loads, as ldd lists them, leaving out
// the C library, libm and the loader, which every program here loads.
std::uintmax_t LibrarySize(const std::string& binary) {
  std::string command = "ldd '" + binary + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return 0;
  }
  std::uintmax_t total = 0;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string_view text = line;
    std::size_t arrow = text.find("=> /");
    if (arrow == std::string_view::npos) {
      continue;
    }
    std::string path(text.substr(arrow + 3, text.find(" (", arrow) - arrow - 3));
    std::string name = std::filesystem::path(path).filename().string();
    if (name.rfind("libc.so", 0) == 0 || name.rfind("libm.so", 0) == 0 ||
        name.rfind("ld-linux", 0) == 0) {
      continue;
    }
    std::error_code error;
    total += std::filesystem::file_size(std::filesystem::canonical(path, error), error);
  }
  pclose(pipe);
  return total;
}

}  // namespace bench
