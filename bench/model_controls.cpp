#include "bench/model_controls.h"

#include <fcntl.h>
#include <unistd.h>

#include "console/terminfo/output/rendition_change.h"

namespace bench::model {
namespace {

// Colours libvterm holds as direct colours are priced as the first indexed one.
constexpr int StandInColor = 16;

int Color(int color) { return color == e2e::RgbColor ? StandInColor : color; }

console::Rendition RenditionOf(const Pen& pen) {
  console::Rendition r;
  r.foreground = static_cast<std::int16_t>(Color(pen.fg));
  r.background = static_cast<std::int16_t>(Color(pen.bg));
  r.bold = pen.bold;
  r.reverse = pen.reverse;
  return r;
}

}  // namespace

const console::TermCaps& Caps() {
  static const console::TermCaps caps = [] {
    console::TermCaps loaded{};
    int nowhere = open("/dev/null", O_WRONLY);
    const char* problem = nullptr;
    console::LoadTermCaps("xterm-256color", nowhere, loaded, problem);
    close(nowhere);
    return loaded;
  }();
  return caps;
}

std::string Cap(const char* cap, int first, int second) {
  char bytes[console::CapBytesMax];
  return {bytes, console::ExpandCap(cap, bytes, sizeof bytes, first, second)};
}

std::string Sgr(const std::optional<Pen>& from, const Pen& to) {
  std::optional<console::Rendition> known;
  if (from) {
    known = RenditionOf(*from);
  }
  char bytes[console::RenditionBytesMax];
  return {bytes, console::RenditionBytes(Caps(), known, RenditionOf(to), bytes)};
}

const RunLengths& Runs() {
  static const RunLengths runs = [] {
    RunLengths lengths;
    for (int cells = 0; cells <= console::ScreenColumns * 4; ++cells) {
      lengths.repeat.push_back(static_cast<long>(Cap(Caps().repeatChar, 'x', cells).size()) - 1);
      lengths.erase.push_back(static_cast<long>(Cap(Caps().eraseChars, cells).size()));
    }
    lengths.line = static_cast<long>(Cap(Caps().clearToEol).size());
    return lengths;
  }();
  return runs;
}

bool Blank(const CellView& cell) { return cell.ch == U' '; }

}  // namespace bench::model
