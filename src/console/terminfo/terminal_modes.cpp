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
};

constexpr const char* ShiftIn = "\x0f";  // SI: G0 back in place after a shifted-in G1

// The start. csr over the whole screen also makes origin mode harmless: absolute moves
// land right once the region is the whole screen. enacs, rmacs and SI undo a G1 set that
// was designated and shifted in; xterm's types have neither enacs nor a SO/SI string.
constexpr ModeStep StartSteps[] = {
    {.cap = &TermCaps::enterScreen}, {.cap = &TermCaps::scrollRegion, .wholeScreen = true},
    {.cap = &TermCaps::insertOff},   {.cap = &TermCaps::enableAcs},
    {.cap = &TermCaps::endAcs},      {.ansiBytes = ShiftIn},
    {.cap = &TermCaps::keypadOn},
};

// Every end leaves: normal rendition, the cursor shown, this screen cleared, the whole
// screen as scroll region, insert mode off, ASCII shifted in, the user's screen back
// where the terminal has another, the keypad in its normal mode. Cleared also where
// terminfo names an alternate screen: GNU screen, as it comes, ignores the request for
// one.
constexpr ModeStep EndSteps[] = {
    {.cap = &TermCaps::normal},      {.cap = &TermCaps::showCursor},
    {.cap = &TermCaps::clearScreen}, {.cap = &TermCaps::scrollRegion, .wholeScreen = true},
    {.cap = &TermCaps::insertOff},   {.cap = &TermCaps::endAcs},
    {.ansiBytes = ShiftIn},          {.cap = &TermCaps::leaveScreen},
    {.cap = &TermCaps::keypadOff},
};

bool IsAnsi(const TermCaps& caps) {
  return caps.address != nullptr && std::strncmp(caps.address, "\x1b[", 2) == 0;
}

template <std::size_t Count>
std::size_t Expand(const ModeStep (&steps)[Count], const TermCaps& caps, int rows, char* out) {
  std::size_t length = 0;
  for (const ModeStep& step : steps) {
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
