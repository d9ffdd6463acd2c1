// pelu-id against dialog and whiptail, every figure from the same run, printed as one
// table. Times are medians of interleaved runs: the machine may be busy, so compare the
// columns of one table, not tables of different runs.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/frame_cost.h"
#include "bench/session_steps.h"
#include "e2e/pty_session.h"

namespace {

using bench::Change;
using bench::Clock;
using bench::Frame;
using e2e::Key;
using e2e::PtySession;
using namespace std::chrono_literals;

struct Settings {
  std::string pelu = PELU_ID_BINARY;
  std::string peluStripped;  // a stripped copy, for its size only
  std::string dialog = "/usr/bin/dialog";
  std::string whiptail = "/usr/bin/whiptail";
  std::string valgrind = "/usr/bin/valgrind";
  std::string rssWrapper = PELU_BENCH_RSS;
  int runs = 21;
  int callgrindKeys = 1000;
  bool trace = false;  // what the programs write, on the standard error
};

void Trace(const Settings& settings, const std::string& program, const std::string& what,
           std::string_view bytes) {
  if (settings.trace) {
    std::cerr << program << ", " << what << " (" << bytes.size()
              << " bytes): " << bench::Escaped(bytes) << "\n";
  }
}

enum class Kind { Pelu, Dialog, Whiptail };

constexpr const char* InputPrompt = "Bitte geben Sie den Text ein:";
constexpr const char* Question = "Stimmt diese Eingabe?";
constexpr const char* ColorQuestion = "Sehen Sie in dieser Box 16 verschiedene Farben? (J/N)";
constexpr int TypedCount = 32;
constexpr int BackspaceCount = 8;
constexpr int LeftCount = 8;
constexpr int PasteLength = 2000;

struct Program {
  std::string name;
  Kind kind;
  std::string binary;
  std::vector<std::string> editArguments;  // the first screen with a line editor
  std::string editReady;                   // a text on it
};

struct Figures {
  std::vector<double> colourFrameMs;  // pelu-id without parameters
  std::vector<double> editFrameMs;
  std::size_t colourFrameBytes = 0;
  std::size_t colourFrameLimit = 0;
  std::size_t editFrameBytes = 0;
  std::size_t editFrameLimit = 0;
  std::vector<Change> typed;
  std::vector<Change> backspaces;
  std::vector<Change> lefts;
  Change home;
  Change right;
  Change paste;
  long rssKb = -1;
  std::uintmax_t size = 0;
  std::uintmax_t strippedSize = 0;
  std::uintmax_t librarySize = 0;  // shared libraries beyond the C library's own
  std::optional<double> instructionsPerKey;
  std::optional<double> startInstructions;  // to the line editor and out again
};

std::vector<std::string> Concat(std::vector<std::string> head,
                                const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Ends the program the way its user would without giving an answer.
void Leave(PtySession& session, Kind kind) {
  if (kind == Kind::Pelu) {
    session.CtrlC();
  } else {
    session.Press(Key::Escape);
  }
}

// Interleaved runs of every first screen, so that a busy spell hits all of them alike.
void MeasureFirstFrames(const Settings& settings, const std::vector<Program>& programs,
                        std::vector<Figures>& figures, const std::string& dir) {
  struct Screen {
    std::size_t program;
    std::vector<std::string> arguments;
    std::string ready;
    bool colourTest;
  };
  std::vector<Screen> screens;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    if (programs[i].kind == Kind::Pelu) {
      screens.push_back({i, {}, ColorQuestion, true});
    }
    screens.push_back({i, programs[i].editArguments, programs[i].editReady, false});
  }
  for (int run = 0; run < settings.runs; ++run) {
    for (const Screen& screen : screens) {
      const Program& program = programs[screen.program];
      Figures& figure = figures[screen.program];
      Clock::time_point start = Clock::now();
      PtySession session(bench::Options(program.binary, screen.arguments, dir));
      Frame frame = bench::WaitForFirstFrame(session, start, screen.ready);
      if (!frame.ok) {
        std::cerr << program.name << ": no first frame\n";
        continue;
      }
      (screen.colourTest ? figure.colourFrameMs : figure.editFrameMs).push_back(frame.milliseconds);
      if (run == 0) {
        Trace(settings, program.name, screen.colourTest ? "colour test" : "first frame",
              session.Output());
        std::size_t limit = bench::FullFrameLimit(bench::TakeSnapshot(session));
        (screen.colourTest ? figure.colourFrameBytes : figure.editFrameBytes) = frame.bytes;
        (screen.colourTest ? figure.colourFrameLimit : figure.editFrameLimit) = limit;
      }
    }
  }
}

long ReadNumber(const std::string& path) {
  std::ifstream in(path);
  long value = -1;
  in >> value;
  return value;
}

// Typing, deleting and moving in the line editor, started through the memory meter.
void MeasureEditing(const Settings& settings, const Program& program, Figures& figure,
                    const std::string& dir) {
  std::string rssFile = dir + "/rss-" + program.name;
  PtySession session(bench::Options(settings.rssWrapper,
                                    Concat({rssFile, program.binary}, program.editArguments), dir));
  if (!bench::WaitForFirstFrame(session, Clock::now(), program.editReady).ok) {
    std::cerr << program.name << ": no line editor\n";
    return;
  }
  static constexpr std::string_view Typed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  for (int i = 0; i < TypedCount; ++i) {
    figure.typed.push_back(bench::MeasureInput(session, [&] { session.Type(Typed.substr(i, 1)); }));
  }
  for (int i = 0; i < BackspaceCount; ++i) {
    figure.backspaces.push_back(
        bench::MeasureInput(session, [&] { session.Press(Key::Backspace); }));
  }
  for (int i = 0; i < LeftCount; ++i) {
    figure.lefts.push_back(bench::MeasureInput(session, [&] { session.Press(Key::Left); }));
  }
  figure.home = bench::MeasureInput(session, [&] { session.Press(Key::Home); });
  if (program.kind == Kind::Pelu) {
    // The confirmation box comes after the fourth line.
    for (int line = 0; line < 4; ++line) {
      session.Press(Key::Enter);
    }
    if (bench::Settle(
            session, [&] { return session.ScreenContains(Question); }, 50ms, 5s)) {
      figure.right = bench::MeasureInput(session, [&] { session.Press(Key::Right); });
      Trace(settings, program.name, "Right in the message box", figure.right.output);
    }
  }
  Trace(settings, program.name, "typed char", figure.typed[1].output);
  Trace(settings, program.name, "Backspace", figure.backspaces[0].output);
  Trace(settings, program.name, "Left", figure.lefts[0].output);
  Trace(settings, program.name, "Home", figure.home.output);
  Leave(session, program.kind);
  if (session.WaitForExit(5s)) {
    figure.rssKb = ReadNumber(rssFile);
  }
}

// Right in a yes/no box: the peers' own box.
void MeasureMessageBox(const Settings& settings, const Program& program, Figures& figure,
                       const std::string& dir) {
  PtySession session(bench::Options(program.binary, {"--yesno", Question, "8", "40"}, dir));
  if (bench::WaitForFirstFrame(session, Clock::now(), Question).ok) {
    figure.right = bench::MeasureInput(session, [&] { session.Press(Key::Right); });
    Trace(settings, program.name, "Right in the message box", figure.right.output);
  }
}

// 2,000 characters arriving in one write, as a paste does.
void MeasurePaste(const Settings& settings, const Program& program, Figures& figure,
                  const std::string& dir) {
  PtySession session(bench::Options(program.binary, program.editArguments, dir));
  if (!bench::WaitForFirstFrame(session, Clock::now(), program.editReady).ok) {
    return;
  }
  static constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string text;
  while (text.size() < PasteLength) {
    text += Letters;
  }
  text.resize(PasteLength);
  figure.paste = bench::MeasureInput(
      session, [&] { session.Type(text); }, 50ms);
  Trace(settings, program.name, "paste, the first 600 bytes",
        std::string_view(figure.paste.output).substr(0, 600));
}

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

// Instructions of a run under callgrind that types `keys` keys: a letter and Backspace in
// turn, each waited for, so that no update is skipped for input already waiting.
std::optional<double> CountInstructions(const Settings& settings, const Program& program, int keys,
                                        const std::string& dir) {
  std::string out = dir + "/callgrind-" + program.name + "-" + std::to_string(keys);
  PtySession session(bench::Options(
      settings.valgrind,
      Concat({"--tool=callgrind", "-q", "--callgrind-out-file=" + out, program.binary},
             program.editArguments),
      dir));
  if (!bench::WaitForFirstFrame(session, Clock::now(), program.editReady, 120s).ok) {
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
    if (!bench::Settle(session, done, 0ms, 20s)) {
      std::cerr << program.name << ": key " << key << " under callgrind not shown; wrote "
                << bench::Escaped(session.Output()) << "\n";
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

std::string Number(double value, int decimals = 0) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// "median/max (limit)" of changes; the limit given is the median one.
std::string Changes(const std::vector<Change>& changes) {
  std::vector<double> bytes;
  std::vector<double> limits;
  for (const Change& change : changes) {
    if (change.ok) {
      bytes.push_back(static_cast<double>(change.bytes));
      limits.push_back(static_cast<double>(change.limit));
    }
  }
  if (bytes.empty()) {
    return "-";
  }
  return Number(Median(bytes)) + "/" + Number(*std::max_element(bytes.begin(), bytes.end())) +
         " (" + Number(Median(limits)) + ")";
}

std::string OneChange(const Change& change) {
  return change.ok ? std::to_string(change.bytes) + " (" + std::to_string(change.limit) + ")" : "-";
}

std::string Bytes(std::size_t bytes, std::size_t limit) {
  return bytes == 0 ? "-" : std::to_string(bytes) + " (" + std::to_string(limit) + ")";
}

void PrintRow(const std::string& figure, const std::vector<std::string>& cells) {
  std::printf("%-46s", figure.c_str());
  for (const std::string& cell : cells) {
    std::printf(" %17s", cell.c_str());
  }
  std::printf("\n");
}

void PrintTable(const Settings& settings, const std::vector<Program>& programs,
                const std::vector<Figures>& figures) {
  auto row = [&](const std::string& figure, auto cell) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < programs.size(); ++i) {
      cells.push_back(cell(programs[i], figures[i]));
    }
    PrintRow(figure, cells);
  };
  std::vector<std::string> names;
  names.reserve(programs.size());
  for (const Program& program : programs) {
    names.push_back(program.name);
  }
  PrintRow("", names);
  const Figures& pelu = figures[0];
  std::string runs = std::to_string(settings.runs);
  row("first frame ms, median of " + runs + ": colour test",
      [](const Program& p, const Figures& f) {
        return p.kind == Kind::Pelu ? Number(Median(f.colourFrameMs), 1) : std::string("-");
      });
  row("first frame ms, median of " + runs + ": form/inputbox",
      [](const Program&, const Figures& f) { return Number(Median(f.editFrameMs), 1); });
  row("  ratio pelu-id colour test / peer", [&](const Program& p, const Figures& f) {
    return p.kind == Kind::Pelu ? std::string("-")
                                : Number(Median(pelu.colourFrameMs) / Median(f.editFrameMs), 2);
  });
  row("  ratio pelu-id form / peer", [&](const Program& p, const Figures& f) {
    return p.kind == Kind::Pelu ? std::string("-")
                                : Number(Median(pelu.editFrameMs) / Median(f.editFrameMs), 2);
  });
  row("first frame bytes (limit): colour test", [](const Program& p, const Figures& f) {
    return p.kind == Kind::Pelu ? Bytes(f.colourFrameBytes, f.colourFrameLimit) : std::string("-");
  });
  row("first frame bytes (limit): form/inputbox",
      [](const Program&, const Figures& f) { return Bytes(f.editFrameBytes, f.editFrameLimit); });
  row("typed char bytes, median/max of 32 (limit)",
      [](const Program&, const Figures& f) { return Changes(f.typed); });
  row("Backspace bytes, median/max of 8 (limit)",
      [](const Program&, const Figures& f) { return Changes(f.backspaces); });
  row("Left bytes, median/max of 8 (limit)",
      [](const Program&, const Figures& f) { return Changes(f.lefts); });
  row("Home bytes (limit)", [](const Program&, const Figures& f) { return OneChange(f.home); });
  row("Right in the message box bytes (limit)",
      [](const Program&, const Figures& f) { return OneChange(f.right); });
  row("paste of 2000 chars: bytes / full repaint", [](const Program&, const Figures& f) {
    return f.paste.ok ? std::to_string(f.paste.bytes) + " / " + std::to_string(f.editFrameBytes)
                      : std::string("-");
  });
  row("paste of 2000 chars: ms to the last byte", [](const Program&, const Figures& f) {
    return f.paste.ok ? Number(f.paste.milliseconds, 1) : std::string("-");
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
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    std::string runs;
    std::string keys;
    std::string_view argument = argv[i];
    if (!(Option(argument, "--pelu", settings.pelu) ||
          Option(argument, "--stripped", settings.peluStripped) ||
          Option(argument, "--dialog", settings.dialog) ||
          Option(argument, "--whiptail", settings.whiptail) ||
          Option(argument, "--valgrind", settings.valgrind) || Option(argument, "--runs", runs) ||
          Option(argument, "--keys", keys) || (argument == "--trace" && (settings.trace = true)))) {
      std::cerr << "usage: pelu_bench [--pelu=FILE] [--stripped=FILE] [--dialog=FILE]\n"
                   "       [--whiptail=FILE] [--valgrind=FILE] [--runs=N] [--keys=N] [--trace]\n";
      return 2;
    }
    if (!runs.empty()) {
      settings.runs = std::max(1, std::atoi(runs.c_str()));
    }
    if (!keys.empty()) {
      settings.callgrindKeys = std::max(2, std::atoi(keys.c_str()));
    }
  }
  std::vector<Program> programs = {
      {"pelu-id", Kind::Pelu, settings.pelu, {"INSTALL"}, "4. Zeile:"},
      {"dialog",
       Kind::Dialog,
       settings.dialog,
       {"--inputbox", InputPrompt, "10", "60"},
       InputPrompt},
      {"whiptail",
       Kind::Whiptail,
       settings.whiptail,
       {"--inputbox", InputPrompt, "10", "60"},
       InputPrompt},
  };
  std::string pattern = (std::filesystem::temp_directory_path() / "pelu-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = pattern;
  std::vector<Figures> figures(programs.size());

  std::cerr << "first frames ...\n";
  MeasureFirstFrames(settings, programs, figures, dir);
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const Program& program = programs[i];
    std::cerr << program.name << ": editing, paste ...\n";
    MeasureEditing(settings, program, figures[i], dir);
    if (program.kind != Kind::Pelu) {
      MeasureMessageBox(settings, program, figures[i], dir);
    }
    MeasurePaste(settings, program, figures[i], dir);
    std::error_code error;
    figures[i].size = std::filesystem::file_size(program.binary, error);
    figures[i].librarySize = LibrarySize(program.binary);
  }
  if (!settings.peluStripped.empty()) {
    std::error_code error;
    figures[0].strippedSize = std::filesystem::file_size(settings.peluStripped, error);
  }
  if (std::filesystem::exists(settings.valgrind)) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      std::cerr << programs[i].name << ": callgrind ...\n";
      std::optional<double> idle = CountInstructions(settings, programs[i], 0, dir);
      std::optional<double> busy =
          CountInstructions(settings, programs[i], settings.callgrindKeys, dir);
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
