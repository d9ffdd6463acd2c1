#pragma once

// What the benchmark measures of each program, each in the end-to-end harness's
// pseudo-terminal.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/session_steps.h"

namespace bench {

struct Settings {
  std::string pelu = PELU_ID_BINARY;
  std::string peluStripped;  // a stripped copy, for its size only
  std::string dialog = "/usr/bin/dialog";
  std::string whiptail = "/usr/bin/whiptail";
  std::string valgrind = "/usr/bin/valgrind";
  std::string strace = "/usr/bin/strace";
  std::string rssWrapper = PELU_BENCH_RSS;
  std::string baseline = PELU_BENCH_BASELINE;
  std::string dynamicBaseline = PELU_BENCH_DYNAMIC;
  std::string librariesBaseline = PELU_BENCH_LIBRARIES;
  std::string floor = PELU_BENCH_FLOOR;
  std::string phases = PELU_BENCH_PHASES;
  int runs = 101;
  int callgrindKeys = 1000;
  bool trace = false;  // what the programs write, on the standard error
};

enum class Kind { Pelu, Dialog, Whiptail };

struct Program {
  std::string name;
  Kind kind;
  std::string binary;
  std::vector<std::string> editArguments;  // the first screen with a line editor
  std::string editReady;                   // a text on it
};

// The marks of the phases program, as durations from the one before; the first from
// the moment the start clock starts the program.
inline constexpr std::array<const char*, 8> PhaseNames = {
    "process start: spawn, exec, loader, C library",
    "setlocale(LC_CTYPE, \"\")",
    "integrity check of the program file",
    "signal handlers",
    "terminal opened: terminfo read once, tty probed",
    "console, display and dialog colours",
    "colour scheme and the form drawn into the cells",
    "painted and written: one write",
};
using Phases = std::array<double, PhaseNames.size()>;  // milliseconds

struct FrameBytes {
  std::size_t bytes = 0;  // all the program wrote up to its first frame
  std::size_t best = 0;   // the start modes and the best known stream
  bool checked = false;   // that stream draws the same
  std::size_t start = 0;  // of bytes, those before the frame's rendition and clear
};

struct Figures {
  std::vector<double> colorFrameMs;  // pelu-id without parameters
  std::vector<double> editFrameMs;
  std::vector<double> bigEditFrameMs;  // in a terminal of 300x100
  std::vector<double> staticMs;        // the static program writing the same bytes
  std::vector<double> bigStaticMs;
  std::vector<double> dynamicMs;    // the same program linked against the C library
  std::vector<double> librariesMs;  // and loading pelu-id's libraries too
  std::vector<double> floorMs;      // and calling setlocale and setupterm too
  std::vector<double> bigDynamicMs;
  std::vector<Phases> phases;
  FrameBytes colorFrame;
  FrameBytes editFrame;
  std::vector<Change> typed;
  std::vector<Change> backspaces;
  std::vector<Change> lefts;
  Change home;
  Change right;
  Change shortPaste;
  Change longPaste;
  std::optional<double> longPasteCpuUs;  // per character
  Change hugePaste;
  std::optional<std::size_t> endBytes;   // from the Enter that ends a yes/no box to the exit
  std::optional<double> hugePasteCpuMs;  // the whole paste
  Change resizeStorm;
  std::optional<double> resizeStormCpuMs;  // the whole storm
  long rssKb = -1;
  std::uintmax_t size = 0;
  std::uintmax_t strippedSize = 0;
  std::uintmax_t librarySize = 0;  // shared libraries beyond the C library's own
  std::optional<int> opens;        // files opened up to the first frame
  std::optional<int> terminfoReads;
  std::optional<double> instructionsPerKey;
  std::optional<double> startInstructions;  // to the line editor and out again
};

inline constexpr int TypedCount = 32;
inline constexpr int BackspaceCount = 8;
inline constexpr int LeftCount = 8;
inline constexpr int ShortPasteLength = 32;
inline constexpr int LongPasteLength = 2000;
inline constexpr int HugePasteLength = 200000;
inline constexpr int ResizeStormSignals = 1000;
inline constexpr std::chrono::milliseconds ResizeStormGap{2};
inline constexpr const char* Question = "Stimmt diese Eingabe?";

// Interleaved runs of every first screen, so that a busy spell hits all of them alike;
// the baseline writes pelu-id's own form bytes.
void MeasureFirstFrames(const Settings& settings, const std::vector<Program>& programs,
                        std::vector<Figures>& figures, const std::string& dir);
void MeasureEditing(const Settings& settings, const Program& program, Figures& figure,
                    const std::string& dir);
void MeasureMessageBox(const Settings& settings, const Program& program, Figures& figure,
                       const std::string& dir);
void MeasurePastes(const Settings& settings, const Program& program, Figures& figure,
                   const std::string& dir);
void MeasureResizeStorm(const Settings& settings, const Program& program, Figures& figure,
                        const std::string& dir);
void CountOpens(const Settings& settings, const Program& program, Figures& figure,
                const std::string& dir);
std::optional<double> CountInstructions(const Settings& settings, const Program& program, int keys,
                                        const std::string& dir);
std::uintmax_t LibrarySize(const std::string& binary);

}  // namespace bench
