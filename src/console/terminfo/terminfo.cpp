#include "console/terminfo/terminfo.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/control_chars.h"
#include "console/pc_keys.h"
#include "console/translatable.h"

namespace console {
namespace {

const char* Str(const char* name) {
  // tigetstr wants a writable name in older headers.
  char* value = tigetstr(const_cast<char*>(name));                 // NOLINT
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) {  // NOLINT
    return nullptr;
  }
  return value;
}

struct NamedKey {
  const char* cap;
  KeyEvent key;
};

constexpr NamedKey NamedKeys[] = {
    {"kcuu1", pc_key::Up},
    {"kcud1", pc_key::Down},
    {"kcub1", pc_key::Left},
    {"kcuf1", pc_key::Right},
    {"khome", pc_key::Home},
    {"kend", pc_key::End},
    {"kpp", pc_key::PageUp},
    {"knp", pc_key::PageDown},
    {"kich1", pc_key::Insert},
    {"kdch1", pc_key::Delete},
    {"kf1", pc_key::F1},
    {"kf2", pc_key::F2},
    {"kf3", pc_key::F3},
    {"kf4", pc_key::F4},
    {"kf5", pc_key::F5},
    {"kf6", pc_key::F6},
    {"kf7", pc_key::F7},
    {"kf8", pc_key::F8},
    {"kf9", pc_key::F9},
    {"kf10", pc_key::F10},
    {"kf11", pc_key::F11},
    {"kf12", pc_key::F12},
    {"kbs", pc_key::Char(Backspace)},
    {"kent", pc_key::Enter},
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
  caps.reverseIndex = Str("ri");
  caps.scrollRegion = Str("csr");
  caps.clearScreen = Str("clear");
  caps.clearToEol = Str("el");
  caps.eraseChars = Str("ech");
  caps.repeatChar = Str("rep");
  caps.insertOff = Str("rmir");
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
  caps.flash = Str("flash");
  caps.enterScreen = Str("smcup");
  caps.leaveScreen = Str("rmcup");
  caps.keypadOn = Str("smkx");
  caps.keypadOff = Str("rmkx");
  caps.mouseKey = Str("kmous");
  caps.mouseModes = Str("XM");
  caps.marginsOff = Str("rmam");
  caps.marginsOn = Str("smam");
  caps.cursorReport = Str("u7");
  caps.insertOn = Str("smir");
  caps.insertChar = Str("ich1");
  caps.insertChars = Str("ich");
}

int Number(const char* name) {
  int value = tigetnum(const_cast<char*>(name));  // NOLINT
  return value < 0 ? 0 : value;
}

bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }  // NOLINT

// ncurses' RGB extension: a number gives the bits of each of red, green and blue, a
// string "r/g/b" each one's, a flag a third of the bits of colors each; colors of 2^24
// and more without it mean 8 each, as the direct-colour types of old have it.
std::array<int, 3> RgbBits(int colors) {
  constexpr int DirectColors = 1 << 24;
  constexpr int MostBits = 10;  // each; the packed value must fit a parameter
  if (int each = Number("RGB"); each > 0 && each <= MostBits) {
    return {each, each, each};
  }
  if (const char* text = Str("RGB")) {
    std::array<int, 3> bits{};
    bool read = std::sscanf(text, "%d/%d/%d", &bits[0], &bits[1], &bits[2]) == 3;
    if (read && std::all_of(bits.begin(), bits.end(),
                            [](int each) { return each > 0 && each <= MostBits; })) {
      return bits;
    }
  }
  int total = 0;
  while (total < 30 && (std::int64_t{1} << (total + 1)) <= colors) {
    ++total;
  }
  if ((Flag("RGB") || colors >= DirectColors) && total >= 3) {
    int each = std::min(total / 3, MostBits);
    return {each, each, each};
  }
  return {0, 0, 0};
}

}  // namespace

bool LoadTermCaps(const char* type, int fd, TermCaps& caps, const char*& problem) {
  use_env(FALSE);  // the terminal's own size counts, not the environment's
  if (cur_term != nullptr) {
    del_curterm(cur_term);
  }
  int error = 0;
  if (setupterm(type, fd, &error) != OK) {
    problem = Translatable("The terminal type in TERM is unknown.");
    return false;
  }
  caps = TermCaps{};
  ReadStrings(caps);
  ReadKeyStrings(caps);
  caps.autoMargins = Flag("am");
  caps.backColorErase = Flag("bce");
  caps.colors = caps.foreground != nullptr ? Number("colors") : 0;
  caps.rgbBits = caps.foreground != nullptr ? RgbBits(caps.colors) : std::array<int, 3>{};
  caps.rows = Number("lines");
  caps.typeName = termname();
  caps.cols = Number("cols");
  // DEC's cursor mode, where the description has no string of its own to show the cursor;
  // terminals without that mode skip it.
  if (caps.showCursor == nullptr && caps.hideCursor == nullptr && caps.address != nullptr &&
      std::strncmp(caps.address, "\x1b[", 2) == 0) {
    caps.showCursor = "\x1b[?25h";
  }
  if (caps.address == nullptr || Flag("hc")) {
    problem = Translatable("The terminal in TERM cannot place the cursor.");
    return false;
  }
  return true;
}

namespace {

// A capability whose parameters are only printed as decimal numbers (%i, %p1, %p2, %d,
// %%), as moves, erases and colours mostly are, printed as tiparm prints it; false for
// any other, and for one that does not fit. tiparm costs about a thousand instructions
// a call, and a frame makes a hundred.
bool ExpandDecimal(const char* cap, char* out, std::size_t capacity, int first, int second,
                   std::size_t& length) {
  int stack[2] = {};
  int depth = 0;
  length = 0;
  auto put = [&](char byte) {
    if (length == capacity) {
      return false;
    }
    out[length++] = byte;
    return true;
  };
  for (const char* p = cap; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<' && std::strchr(p, '>') != nullptr) {
      p = std::strchr(p, '>');  // padding: no bytes
    } else if (p[0] != '%' || p[1] == '%') {
      p += p[0] == '%' ? 1 : 0;
      if (!put(*p)) {
        return false;
      }
    } else if (p[1] == 'i') {
      ++first;
      ++second;
      ++p;
    } else if (p[1] == 'p' && (p[2] == '1' || p[2] == '2') && depth < 2) {
      stack[depth++] = p[2] == '1' ? first : second;
      p += 2;
    } else if (p[1] == 'd' && depth > 0) {
      long value = stack[--depth];
      if (value < 0 && !put('-')) {
        return false;
      }
      char digits[12];
      int count = 0;
      for (unsigned long rest = value < 0 ? -value : value; count == 0 || rest > 0; rest /= 10) {
        digits[count++] = static_cast<char>('0' + (rest % 10));
      }
      while (count > 0) {
        if (!put(digits[--count])) {
          return false;
        }
      }
      ++p;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::size_t ExpandCap(const char* cap, char* out, std::size_t capacity, int first, int second) {
  if (cap == nullptr) {
    return 0;
  }
  if (std::size_t length = 0; ExpandDecimal(cap, out, capacity, first, second, length)) {
    return length;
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
