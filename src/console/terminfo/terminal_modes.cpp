#include "console/terminfo/terminal_modes.h"

#include <cstring>
#include <string_view>

namespace console {
namespace {

// The description's own string, or fixed bytes that only a type of ANSI controls is sent
// (its cup of the ESC [ form); never a guess for any other type.
struct ModeStep {
  const char* TermCaps::*cap = nullptr;
  const char* ansiBytes = nullptr;
  bool (*when)(const TermCaps&) = nullptr;  // and only on the types it says
  bool wholeScreen = false;                 // csr over the whole screen
  // Not where sgr0 or the list so far holds these bytes: the end sends sgr0 first, and
  // the first frame after the start begins with it, the painter knowing no rendition
  // then. No entry undoes another.
  bool once = false;
};

constexpr const char* ShiftIn = "\x0f";      // SI: G0 back in place after a shifted-in G1
constexpr const char* AsciiInG0 = "\x1b(B";  // G0 back to ASCII after line drawing there

// Keyboard protocols that turn keys into sequences, each set back without a query:
// kitty's flags pushed as 0 on the alternate screen's own stack and popped before
// leaving it, xterm's modifyOtherKeys off and at the end back to the terminal's default.
// tmux, GNU screen and libvterm ignore them.
constexpr const char* KittyKeysPlain = "\x1b[>0u";
constexpr const char* KittyKeysPop = "\x1b[<u";
constexpr const char* ModifyOtherKeysOff = "\x1b[>4;0m";
constexpr const char* ModifyOtherKeysDefault = "\x1b[>4m";
// Mouse reports of every kind off in one: clicks, drags, all motion, and the UTF-8, SGR
// and urxvt forms of the coordinates. XM would reset only 1000 and 1006.
constexpr const char* MouseOff = "\x1b[?1000;1002;1003;1005;1006;1015l";
// The whole screen as scroll region, at whatever size the terminal has when the bytes
// arrive: csr without parameters. Also makes origin mode harmless: absolute moves land
// right once the region is the whole screen.
constexpr const char* WholeScrollRegion = "\x1b[r";
// DECSCNM off: every cell in its own colours again after a visual bell cut short.
constexpr const char* NormalScreen = "\x1b[?5l";

bool StartsWith(const char* text, const char* start) {
  return text != nullptr && std::strncmp(text, start, std::strlen(start)) == 0;
}

bool IsAnsi(const TermCaps& caps) { return StartsWith(caps.address, "\x1b["); }

// The private markers > and < are safe only where every unknown sequence is skipped
// whole: not on the Linux console or DEC's own terminals, where one can end the
// sequence early and print the rest.
bool TakesPrivateMarkers(const TermCaps& caps) {
  const char* name = caps.typeName;
  bool dec = StartsWith(name, "vt") && name[2] >= '0' && name[2] <= '9';
  return !StartsWith(name, "linux") && !dec;
}

bool ReportsMouse(const TermCaps& caps) {
  return caps.mouseKey != nullptr || caps.mouseModes != nullptr;
}

// The types whose visual bell is DECSCNM, padding between its halves or not.
bool FlashesScreenMode(const TermCaps& caps) {
  return caps.flash != nullptr && std::strstr(caps.flash, "\x1b[?5h") != nullptr;
}

// Where another screen gives the user's back, this one need not be cleared; GNU screen,
// as it comes, ignores the request for one, and so do terminals without it.
bool LeavesNoOtherScreen(const TermCaps& caps) {
  return caps.leaveScreen == nullptr || *caps.leaveScreen == '\0' ||
         StartsWith(caps.typeName, "screen");
}

// The start. ASCII designated as G0 and SI undo a set of line drawing put in G0, or
// designated as G1 and shifted in; xterm's types have neither enacs nor a SO/SI string,
// and their sgr0 designates ASCII.
constexpr ModeStep StartSteps[] = {
    {.cap = &TermCaps::enterScreen},
    {.ansiBytes = KittyKeysPlain, .when = TakesPrivateMarkers},
    {.ansiBytes = ModifyOtherKeysOff, .when = TakesPrivateMarkers},
    {.ansiBytes = MouseOff, .when = ReportsMouse},
    {.cap = &TermCaps::scrollRegion, .wholeScreen = true},
    {.cap = &TermCaps::insertOff},
    {.cap = &TermCaps::enableAcs},
    {.ansiBytes = AsciiInG0, .once = true},
    {.ansiBytes = ShiftIn, .once = true},
    {.cap = &TermCaps::keypadOn},
    {.ansiBytes = NormalScreen, .when = FlashesScreenMode},
};

// Every end leaves: normal rendition, the whole screen as scroll region, insert mode off,
// ASCII shifted in, the keyboard protocols as the terminal's defaults have them, the
// screen in its normal polarity where the visual bell may have left it reversed, the
// user's screen back where the terminal has another (this one cleared where it has
// none), the keypad in its normal mode, the cursor shown: after rmcup, since libvterm
// gives back the visibility it saved with the cursor on entering.
constexpr ModeStep EndSteps[] = {
    {.cap = &TermCaps::normal},
    {.cap = &TermCaps::clearScreen, .when = LeavesNoOtherScreen},
    {.cap = &TermCaps::scrollRegion, .wholeScreen = true},
    {.cap = &TermCaps::insertOff},
    {.cap = &TermCaps::endAcs, .once = true},
    {.ansiBytes = ShiftIn, .once = true},
    {.ansiBytes = KittyKeysPop, .when = TakesPrivateMarkers},
    {.ansiBytes = ModifyOtherKeysDefault, .when = TakesPrivateMarkers},
    {.ansiBytes = NormalScreen, .when = FlashesScreenMode},
    {.cap = &TermCaps::leaveScreen},
    {.cap = &TermCaps::keypadOff},
    {.cap = &TermCaps::showCursor},
};

template <std::size_t Count>
std::size_t Expand(const ModeStep (&steps)[Count], const TermCaps& caps, int rows, char* out) {
  char normal[CapBytesMax];
  std::size_t normalLength = ExpandCap(caps.normal, normal, sizeof normal);
  std::string_view normalBytes(normal, normalLength);
  std::size_t length = 0;
  for (const ModeStep& step : steps) {
    if (step.when != nullptr && !step.when(caps)) {
      continue;
    }
    char bytes[CapBytesMax];
    std::size_t size = 0;
    if (step.wholeScreen) {
      size = ScrollRegionBytes(caps, rows, bytes);
    } else if (step.cap != nullptr) {
      size = ExpandCap(caps.*step.cap, bytes, sizeof bytes);
    } else if (IsAnsi(caps)) {
      std::string_view fixed = step.ansiBytes;
      size = fixed.copy(bytes, sizeof bytes);
    }
    std::string_view sent(out, length);
    std::string_view these(bytes, size);
    bool held = step.once && (normalBytes.find(these) != std::string_view::npos ||
                              sent.find(these) != std::string_view::npos);
    if (size == 0 || held || size > ModeBytesMax - length) {
      continue;
    }
    std::memcpy(out + length, bytes, size);
    length += size;
  }
  return length;
}

}  // namespace

// csr without parameters where the type speaks ANSI, else its own over the rows.
std::size_t ScrollRegionBytes(const TermCaps& caps, int rows, char* out) {
  if (caps.scrollRegion != nullptr && IsAnsi(caps)) {
    std::string_view bytes = WholeScrollRegion;
    return bytes.copy(out, bytes.size());
  }
  return ExpandCap(caps.scrollRegion, out, CapBytesMax, 0, rows - 1);
}

std::size_t StartBytes(const TermCaps& caps, int rows, char* out) {
  return Expand(StartSteps, caps, rows, out);
}

std::size_t EndBytes(const TermCaps& caps, int rows, char* out) {
  return Expand(EndSteps, caps, rows, out);
}

}  // namespace console
