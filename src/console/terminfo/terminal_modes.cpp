#include "console/terminfo/terminal_modes.h"

#include <cstring>

namespace console {
namespace {

// The description's own string, or fixed bytes that only a type of ANSI controls is sent
// (its cup of the ESC [ form); never a guess for any other type.
struct ModeStep {
  const char* TermCaps::*cap = nullptr;
  const char* ansiBytes = nullptr;
  bool wholeScreen = false;  // the capability's parameters: the first and the last row
  bool (*when)(const TermCaps&) = nullptr;  // and only on the types it says
};

constexpr const char* ShiftIn = "\x0f";  // SI: G0 back in place after a shifted-in G1

// Keyboard protocols that turn keys into sequences, each set back without a query:
// kitty's flags pushed as 0 on the alternate screen's own stack and popped before
// leaving it, xterm's modifyOtherKeys off and at the end back to the terminal's default.
// tmux, GNU screen and libvterm ignore them.
constexpr const char* KittyKeysPlain = "\x1b[>0u";
constexpr const char* KittyKeysPop = "\x1b[<u";
constexpr const char* ModifyOtherKeysOff = "\x1b[>4;0m";
constexpr const char* ModifyOtherKeysDefault = "\x1b[>4m";
// Mouse reports of every kind off: clicks, drags, all motion, and the UTF-8, SGR and
// urxvt forms of the coordinates.
constexpr const char* MouseOff =
    "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l";

bool StartsWith(const char* text, const char* start) {
  return text != nullptr && std::strncmp(text, start, std::strlen(start)) == 0;
}

// The private markers > and < are safe only where every unknown sequence is skipped
// whole: not on the Linux console or DEC's own terminals, where one can end the
// sequence early and print the rest.
bool TakesPrivateMarkers(const TermCaps& caps) {
  return !StartsWith(caps.typeName, "linux") && !StartsWith(caps.typeName, "vt");
}

bool ReportsMouse(const TermCaps& caps) {
  return caps.mouseKey != nullptr || caps.mouseModes != nullptr;
}

// The start. csr over the whole screen also makes origin mode harmless: absolute moves
// land right once the region is the whole screen. enacs, rmacs and SI undo a G1 set that
// was designated and shifted in; xterm's types have neither enacs nor a SO/SI string.
constexpr ModeStep StartSteps[] = {
    {.cap = &TermCaps::enterScreen},
    {.ansiBytes = KittyKeysPlain, .when = TakesPrivateMarkers},
    {.ansiBytes = ModifyOtherKeysOff, .when = TakesPrivateMarkers},
    {.ansiBytes = MouseOff, .when = ReportsMouse},
    {.cap = &TermCaps::scrollRegion, .wholeScreen = true},
    {.cap = &TermCaps::insertOff},
    {.cap = &TermCaps::enableAcs},
    {.cap = &TermCaps::endAcs},
    {.ansiBytes = ShiftIn},
    {.cap = &TermCaps::keypadOn},
};

// Every end leaves: normal rendition, the cursor shown, this screen cleared, the whole
// screen as scroll region, insert mode off, ASCII shifted in, the keyboard protocols
// as the terminal's defaults have them, the user's screen back
// where the terminal has another, the keypad in its normal mode. Cleared also where
// terminfo names an alternate screen: GNU screen, as it comes, ignores the request for
// one.
constexpr ModeStep EndSteps[] = {
    {.cap = &TermCaps::normal},
    {.cap = &TermCaps::showCursor},
    {.cap = &TermCaps::clearScreen},
    {.cap = &TermCaps::scrollRegion, .wholeScreen = true},
    {.cap = &TermCaps::insertOff},
    {.cap = &TermCaps::endAcs},
    {.ansiBytes = ShiftIn},
    {.ansiBytes = KittyKeysPop, .when = TakesPrivateMarkers},
    {.ansiBytes = ModifyOtherKeysDefault, .when = TakesPrivateMarkers},
    {.cap = &TermCaps::leaveScreen},
    {.cap = &TermCaps::keypadOff},
};

bool IsAnsi(const TermCaps& caps) {
  return caps.address != nullptr && std::strncmp(caps.address, "\x1b[", 2) == 0;
}

template <std::size_t Count>
std::size_t Expand(const ModeStep (&steps)[Count], const TermCaps& caps, int rows, char* out) {
  std::size_t length = 0;
  for (const ModeStep& step : steps) {
    if (step.when != nullptr && !step.when(caps)) {
      continue;
    }
    char* at = out + length;
    std::size_t room = ModeBytesMax - length;
    if (step.cap != nullptr) {
      length += step.wholeScreen ? ExpandCap(caps.*step.cap, at, room, 0, rows - 1)
                                 : ExpandCap(caps.*step.cap, at, room);
      continue;
    }
    std::size_t bytes = std::strlen(step.ansiBytes);
    // Where the step before sent the same bytes already (rmacs is SI on many types).
    bool sent = length >= bytes && std::memcmp(out + length - bytes, step.ansiBytes, bytes) == 0;
    if (IsAnsi(caps) && !sent && bytes <= room) {
      std::memcpy(at, step.ansiBytes, bytes);
      length += bytes;
    }
  }
  return length;
}

}  // namespace

std::size_t StartBytes(const TermCaps& caps, int rows, char* out) {
  return Expand(StartSteps, caps, rows, out);
}

std::size_t EndBytes(const TermCaps& caps, int rows, char* out) {
  return Expand(EndSteps, caps, rows, out);
}

}  // namespace console
