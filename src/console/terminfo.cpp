#include "console/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cstring>

namespace console {
namespace {

const char* Str(const char* name) {
  // tigetstr wants a writable name in older headers.
  char* value = tigetstr(const_cast<char*>(name));  // NOLINT
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) {  // NOLINT
    return nullptr;
  }
  return value;
}

struct NamedKey {
  const char* cap;
  KeyEvent key;
};

constexpr KeyEvent Scan(std::uint8_t code) { return KeyEvent{KeyEvent::Kind::Extended, code}; }
constexpr KeyEvent Char(std::uint8_t code) { return KeyEvent{KeyEvent::Kind::Character, code}; }

constexpr std::uint8_t BackspaceCode = 8;
constexpr std::uint8_t EnterCode = 13;

constexpr NamedKey NamedKeys[] = {
    {"kcuu1", Scan(72)}, {"kcud1", Scan(80)}, {"kcub1", Scan(75)}, {"kcuf1", Scan(77)},
    {"khome", Scan(71)}, {"kend", Scan(79)},  {"kpp", Scan(73)},   {"knp", Scan(81)},
    {"kich1", Scan(82)}, {"kdch1", Scan(83)}, {"kf1", Scan(59)},   {"kf2", Scan(60)},
    {"kf3", Scan(61)},   {"kf4", Scan(62)},   {"kf5", Scan(63)},   {"kf6", Scan(64)},
    {"kf7", Scan(65)},   {"kf8", Scan(66)},   {"kf9", Scan(67)},   {"kf10", Scan(68)},
    {"kf11", Scan(133)}, {"kf12", Scan(134)}, {"kbs", Char(BackspaceCode)},
    {"kent", Char(EnterCode)},
};

void ReadKeyStrings(TermCaps& caps) {
  caps.keyCount = 0;
  for (const NamedKey& named : NamedKeys) {
    if (const char* bytes = Str(named.cap); bytes != nullptr && *bytes != '\0') {
      caps.keyStrings[caps.keyCount++] = KeyString{bytes, named.key};
    }
  }
}

void ReadStrings(TermCaps& caps) {
  caps.address = Str("cup");
  caps.columnAddress = Str("hpa");
  caps.rowAddress = Str("vpa");
  caps.left = Str("cub");
  caps.right = Str("cuf");
  caps.up = Str("cuu");
  caps.down = Str("cud");
  caps.left1 = Str("cub1");
  caps.right1 = Str("cuf1");
  caps.up1 = Str("cuu1");
  caps.down1 = Str("cud1");
  caps.carriageReturn = Str("cr");
  caps.home = Str("home");
  caps.horizontalTab = Str("ht");
  caps.reverseIndex = Str("ri");
  caps.clearScreen = Str("clear");
  caps.clearToEol = Str("el");
  caps.eraseChars = Str("ech");
  caps.repeatChar = Str("rep");
  caps.normal = Str("sgr0");
  caps.foreground = Str("setaf");
  caps.background = Str("setab");
  caps.bold = Str("bold");
  caps.reverse = Str("rev");
  caps.blink = Str("blink");
  caps.startAcs = Str("smacs");
  caps.endAcs = Str("rmacs");
  caps.enableAcs = Str("enacs");
  caps.acsChars = Str("acsc");
  caps.hideCursor = Str("civis");
  caps.showCursor = Str("cnorm");
  caps.ringBell = Str("bel");
  caps.enterScreen = Str("smcup");
  caps.leaveScreen = Str("rmcup");
  caps.keypadOn = Str("smkx");
  caps.keypadOff = Str("rmkx");
  caps.marginsOff = Str("rmam");
  caps.marginsOn = Str("smam");
}

int Number(const char* name) {
  int value = tigetnum(const_cast<char*>(name));  // NOLINT
  return value < 0 ? 0 : value;
}

bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }  // NOLINT

}  // namespace

bool LoadTermCaps(const char* type, int fd, TermCaps& caps, const char*& problem) {
  use_env(FALSE);  // the terminal's own size counts, not the environment's
  if (cur_term != nullptr) {
    del_curterm(cur_term);
  }
  int error = 0;
  if (setupterm(type, fd, &error) != OK) {
    problem = "Der Terminaltyp in TERM ist unbekannt.";
    return false;
  }
  caps = TermCaps{};
  ReadStrings(caps);
  ReadKeyStrings(caps);
  caps.autoMargins = Flag("am");
  caps.backColorErase = Flag("bce");
  caps.colors = caps.foreground != nullptr ? Number("colors") : 0;
  caps.tabWidth = Number("it");
  caps.rows = Number("lines");
  caps.cols = Number("cols");
  if (caps.address == nullptr || Flag("hc")) {
    problem = "Das Terminal in TERM kann den Cursor nicht setzen.";
    return false;
  }
  return true;
}

std::size_t ExpandCap(const char* cap, char* out, std::size_t capacity, int first, int second) {
  if (cap == nullptr) {
    return 0;
  }
  const char* expanded = cap;
  if (std::strchr(cap, '%') != nullptr) {
    expanded = tiparm(cap, first, second);
    if (expanded == nullptr) {
      return 0;
    }
  }
  // Padding ("$<5>") is a delay for terminals of old, never bytes for ours.
  std::size_t length = 0;
  for (const char* p = expanded; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      if (const char* end = std::strchr(p, '>'); end != nullptr) {
        p = end;
        continue;
      }
    }
    if (length == capacity) {
      return 0;
    }
    out[length++] = *p;
  }
  return length;
}

}  // namespace console
