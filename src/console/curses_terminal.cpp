#include "console/curses_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "console/cp437.h"
#include "console/pc_colors.h"
#include "console/signals.h"

namespace console {
namespace {

constexpr int NeededColumns = ScreenColumns;
constexpr int NeededRows = 24;  // the 25th row may be missing
constexpr int EscapeDelayMs = 100;
constexpr int PcColorCount = 16;
constexpr std::uint8_t BrightBit = 8;

// How a code page 437 glyph reaches this terminal in this locale.
enum class GlyphWay : std::uint8_t { Native, LineDrawing, ReverseBlank, Ascii };

struct Glyph {
  GlyphWay way;
  wchar_t ch;  // the character, or the VT100 line-drawing letter
};

bool Present(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<char*>(-1);  // NOLINT
}

bool LocaleEncodes(wchar_t ch) {
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  return std::wcrtomb(bytes, ch, &state) != static_cast<std::size_t>(-1);
}

bool LocaleIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// For a terminal without colours: which of two PC colours looks lighter.
int Lightness(int color) {
  static constexpr std::array<std::uint8_t, PcColorCount> Levels = {0, 1, 1, 1, 1, 1, 1, 2,
                                                                    1, 2, 2, 2, 2, 2, 2, 3};
  return Levels[color];
}

class CursesTerminal final : public Terminal {
 public:
  bool Probe(const char*& problem);

  [[nodiscard]] bool HasColors() const override { return colors_; }
  void Show(const Screen& screen, int cursorColumn, int cursorRow, bool brightBackground) override;
  void Beep() override;
  KeyEvent ReadKey() override;
  bool KeyWaiting() override;
  void Release() override;
  void WriteReleased(const std::uint8_t* text, int length) override;

 private:
  bool Begin();
  void ChooseGlyphs();
  [[nodiscard]] bool LargeEnough() const { return COLS >= NeededColumns && LINES >= NeededRows; }
  [[nodiscard]] int VisibleRows() const { return std::min(ScreenRows, LINES); }
  void Draw(int index, Cell cell);
  void Rendition(Attr attr, attr_t& attrs, short& pair);
  short PairFor(int foreground, int background);
  void ShowNotice();
  void RepaintAll();
  void PlaceCursorAndUpdate();
  int NextInput(unsigned& value);
  void DropPartial(std::size_t count);
  std::optional<KeyEvent> NextQueuedKey();
  KeyEvent WaitForKey();

  bool colors_ = false;  // what the terminal description promises
  bool started_ = false;
  bool released_ = false;
  bool failed_ = false;
  bool colorsOn_ = false;
  int colorCount_ = 0;
  SCREEN* screen_ = nullptr;
  Screen shown_{};
  bool haveShown_ = false;
  bool noticeShown_ = false;
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
  bool brightBackground_ = false;
  std::array<short, std::size_t{PcColorCount} * PcColorCount> pairs_{};
  short nextPair_ = 1;
  std::array<Glyph, 256> glyphs_{};
  std::optional<KeyEvent> ahead_;           // taken out of ncurses by KeyWaiting
  std::array<char, MB_LEN_MAX> partial_{};  // the first bytes of a character
  std::size_t partialLength_ = 0;
};

bool CursesTerminal::Probe(const char*& problem) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    problem = "Standardeingabe und -ausgabe muessen ein Terminal sein.";
    return false;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    problem = "Die Umgebungsvariable TERM ist nicht gesetzt.";
    return false;
  }
  // setupterm only reads the description; newterm would switch screens at once.
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    problem = "Der Terminaltyp in TERM ist unbekannt.";
    return false;
  }
  bool addressable = Present(tigetstr("cup")) && tigetflag("hc") <= 0;
  int colors = tigetnum("colors");
  colors_ = colors >= 8 && (Present(tigetstr("setaf")) || Present(tigetstr("setf")));
  del_curterm(cur_term);
  if (!addressable) {
    problem = "Das Terminal in TERM kann den Cursor nicht setzen.";
    return false;
  }
  return true;
}

bool CursesTerminal::Begin() {
  if (started_ || failed_) {
    return started_;
  }
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    failed_ = true;
    return false;
  }
  started_ = true;
  set_escdelay(EscapeDelayMs);
  raw();  // Ctrl-C arrives as a key
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);  // waiting is done with ppoll, see WaitForKey
  intrflush(stdscr, FALSE);
  if (colors_ && has_colors()) {
    start_color();
    colorCount_ = COLORS;
    colorsOn_ = colorCount_ >= 8;
  }
  ChooseGlyphs();
  return true;
}

void CursesTerminal::ChooseGlyphs() {
  bool utf8 = LocaleIsUtf8();
  for (int i = 0; i < 256; ++i) {
    auto ch = static_cast<std::uint8_t>(i);
    auto glyph = static_cast<wchar_t>(Cp437Glyph(ch));
    if (utf8 || LocaleEncodes(glyph)) {
      glyphs_[i] = Glyph{GlyphWay::Native, glyph};
    } else if (Cp437IsBlock(ch)) {
      glyphs_[i] = Glyph{GlyphWay::ReverseBlank, L' '};
    } else if (char letter = Cp437LineDrawing(ch); letter != 0) {
      glyphs_[i] = Glyph{GlyphWay::LineDrawing, static_cast<wchar_t>(letter)};
    } else {
      glyphs_[i] = Glyph{GlyphWay::Ascii, static_cast<wchar_t>(Cp437Ascii(ch))};
    }
  }
}

short CursesTerminal::PairFor(int foreground, int background) {
  short& pair = pairs_[foreground * PcColorCount + background];
  if (pair == 0 && nextPair_ < COLOR_PAIRS) {
    init_pair(nextPair_, static_cast<short>(foreground), static_cast<short>(background));
    pair = nextPair_++;
  }
  return pair;
}

void CursesTerminal::Rendition(Attr attr, attr_t& attrs, short& pair) {
  int foreground = attr & 0x0F;
  int background = attr >> 4;
  attrs = A_NORMAL;
  pair = 0;
  if (!brightBackground_ && (background & BrightBit) != 0) {
    attrs |= A_BLINK;
    background &= ~BrightBit;
  }
  if (!colorsOn_) {
    if (Lightness(background) > Lightness(foreground)) {
      attrs |= A_REVERSE;
    } else if ((foreground & BrightBit) != 0) {
      attrs |= A_BOLD;
    }
    return;
  }
  if (colorCount_ >= PcColorCount) {
    pair = PairFor(PcToAnsi16(foreground), PcToAnsi16(background));
    return;
  }
  if ((foreground & BrightBit) != 0) {
    attrs |= A_BOLD;
  }
  pair = PairFor(PcToAnsi(foreground), PcToAnsi(background));
}

void CursesTerminal::Draw(int index, Cell cell) {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  Rendition(cell.attr, attrs, pair);
  const Glyph& glyph = glyphs_[cell.ch];
  wchar_t text[2] = {glyph.ch, L'\0'};
  switch (glyph.way) {
    case GlyphWay::ReverseBlank:
      attrs ^= A_REVERSE;
      break;
    case GlyphWay::LineDrawing: {
      // acs_map knows this terminal's line-drawing set and an ASCII stand-in where it
      // has none.
      chtype drawn = NCURSES_ACS(static_cast<unsigned char>(glyph.ch));
      text[0] = static_cast<wchar_t>(drawn & A_CHARTEXT);
      attrs |= drawn & (A_ATTRIBUTES & ~A_COLOR);
      break;
    }
    case GlyphWay::Native:
    case GlyphWay::Ascii:
      break;
  }
  cchar_t shape;
  setcchar(&shape, text, attrs, pair, nullptr);
  // The bottom right cell cannot move the cursor on; ncurses still draws it.
  mvwadd_wch(stdscr, index / ScreenColumns, index % ScreenColumns, &shape);
}

void CursesTerminal::ShowNotice() {
  werase(stdscr);
  mvwaddstr(stdscr, 0, 0, "Bitte das Terminal auf mindestens");
  mvwaddstr(stdscr, 1, 0, "80x24 Zeichen vergroessern.");
  noticeShown_ = true;
  curs_set(0);
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesTerminal::RepaintAll() {
  if (!haveShown_) {
    return;
  }
  if (!LargeEnough()) {
    ShowNotice();
    return;
  }
  werase(stdscr);
  noticeShown_ = false;
  int cells = VisibleRows() * ScreenColumns;
  for (int i = 0; i < cells; ++i) {
    Draw(i, shown_[i]);
  }
  PlaceCursorAndUpdate();
}

void CursesTerminal::PlaceCursorAndUpdate() {
  bool onScreen = cursorColumn_ >= 1 && cursorColumn_ <= ScreenColumns && cursorRow_ >= 1 &&
                  cursorRow_ <= VisibleRows();
  if (onScreen) {
    wmove(stdscr, cursorRow_ - 1, cursorColumn_ - 1);
    curs_set(1);
  } else {
    curs_set(0);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesTerminal::Show(const Screen& screen, int cursorColumn, int cursorRow,
                          bool brightBackground) {
  if (released_ || !Begin()) {
    return;
  }
  bool everything = !haveShown_ || noticeShown_ || brightBackground != brightBackground_;
  brightBackground_ = brightBackground;
  cursorColumn_ = cursorColumn;
  cursorRow_ = cursorRow;
  if (!LargeEnough()) {
    shown_ = screen;
    haveShown_ = true;
    ShowNotice();
    return;
  }
  if (noticeShown_) {
    werase(stdscr);
    noticeShown_ = false;
  }
  int cells = VisibleRows() * ScreenColumns;
  for (int i = 0; i < cells; ++i) {
    if (everything || screen[i] != shown_[i]) {
      Draw(i, screen[i]);
    }
  }
  shown_ = screen;
  haveShown_ = true;
  PlaceCursorAndUpdate();
}

void CursesTerminal::Beep() {
  if (started_ && !released_) {
    beep();
  }
}

void CursesTerminal::DropPartial(std::size_t count) {
  std::memmove(partial_.data(), partial_.data() + count, partialLength_ - count);
  partialLength_ -= count;
}

// One result as wget_wch gives it: OK and a character, KEY_CODE_YES and a key, or ERR.
// The bytes are decoded here because wget_wch, after a byte that starts no character,
// goes on gathering bytes and then drops them all, with every key typed in the same
// burst; here such a byte is dropped alone.
int CursesTerminal::NextInput(unsigned& value) {
  for (;;) {
    if (partialLength_ > 0) {
      wchar_t ch = 0;
      std::mbstate_t state{};
      std::size_t used = std::mbrtowc(&ch, partial_.data(), partialLength_, &state);
      if (used == static_cast<std::size_t>(-1)) {
        DropPartial(1);
        continue;
      }
      if (used != static_cast<std::size_t>(-2)) {
        DropPartial(used == 0 ? 1 : used);
        value = static_cast<unsigned>(ch);
        return OK;
      }
    }
    int input = wgetch(stdscr);
    if (input == ERR) {
      return ERR;  // an unfinished character waits for the rest
    }
    if (input >= KEY_MIN) {
      partialLength_ = 0;  // a key cuts an unfinished character off
      value = static_cast<unsigned>(input);
      return KEY_CODE_YES;
    }
    if (partialLength_ == partial_.size()) {
      DropPartial(1);
    }
    partial_[partialLength_++] = static_cast<char>(input);
  }
}

// What ncurses has decoded already or can decode from bytes that are there; never
// waits beyond the escape delay. A resize is handled here and is no key.
std::optional<KeyEvent> CursesTerminal::NextQueuedKey() {
  for (;;) {
    unsigned value = 0;
    int status = NextInput(value);
    if (status == ERR) {
      return std::nullopt;
    }
    if (status == KEY_CODE_YES && value == KEY_RESIZE) {
      clearok(curscr, TRUE);
      RepaintAll();
      continue;
    }
    std::optional<KeyEvent> key = MapCursesKey(status, value);
    if (!key) {
      continue;
    }
    if (haveShown_ && !LargeEnough() && key->kind != KeyEvent::Kind::Break) {
      continue;  // nothing to type into while the notice stands
    }
    return key;
  }
}

// The signals stay blocked except inside ppoll, so one that comes between the look at
// the console's flag and the wait still ends the wait.
KeyEvent CursesTerminal::WaitForKey() {
  sigset_t wake;
  sigset_t old;
  sigemptyset(&wake);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH}) {
    sigaddset(&wake, signal);
  }
  sigprocmask(SIG_BLOCK, &wake, &old);
  KeyEvent result{KeyEvent::Kind::Hangup, 0};
  for (;;) {
    if (PendingSignal() != 0) {
      result = KeyEvent{KeyEvent::Kind::Interrupted, 0};
      break;
    }
    if (std::optional<KeyEvent> key = NextQueuedKey()) {
      result = *key;
      break;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = ppoll(&input, 1, nullptr, &old);
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      break;
    }
    int bytes = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &bytes) == 0 && bytes == 0) {
      break;  // readable and empty: the end of the input
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return result;
}

KeyEvent CursesTerminal::ReadKey() {
  if (ahead_) {
    KeyEvent key = *ahead_;
    ahead_.reset();
    return key;
  }
  if (released_ || !Begin()) {
    return KeyEvent{KeyEvent::Kind::Hangup, 0};
  }
  return WaitForKey();
}

bool CursesTerminal::KeyWaiting() {
  if (ahead_) {
    return true;
  }
  if (!started_ || released_) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0;
  }
  ahead_ = NextQueuedKey();
  return ahead_.has_value();
}

void CursesTerminal::Release() {
  if (released_) {
    return;
  }
  released_ = true;
  if (started_) {
    endwin();
    tcflush(STDIN_FILENO, TCIFLUSH);
  }
}

void CursesTerminal::WriteReleased(const std::uint8_t* text, int length) {
  constexpr std::uint8_t Bell = 7;
  constexpr std::uint8_t Backspace = 8;
  constexpr std::uint8_t LineFeed = 10;
  constexpr std::uint8_t CarriageReturn = 13;
  char buffer[256];
  std::size_t used = 0;
  for (int i = 0; i < length; ++i) {
    if (used + MB_LEN_MAX > sizeof buffer) {
      std::fwrite(buffer, 1, used, stdout);
      used = 0;
    }
    std::uint8_t ch = text[i];
    if (ch == Bell || ch == Backspace || ch == LineFeed || ch == CarriageReturn) {
      buffer[used++] = static_cast<char>(ch);
      continue;
    }
    std::mbstate_t state{};
    std::size_t size = std::wcrtomb(buffer + used, static_cast<wchar_t>(Cp437Glyph(ch)), &state);
    if (size == static_cast<std::size_t>(-1)) {
      buffer[used++] = Cp437Ascii(ch);
    } else {
      used += size;
    }
  }
  std::fwrite(buffer, 1, used, stdout);
  std::fflush(stdout);
}

CursesTerminal& Instance() {
  static CursesTerminal terminal;
  return terminal;
}

extern "C" void ReleaseAtExit() { Instance().Release(); }

}  // namespace

Terminal* OpenCursesTerminal(const char*& problem) {
  CursesTerminal& terminal = Instance();
  if (!terminal.Probe(problem)) {
    return nullptr;
  }
  std::atexit(ReleaseAtExit);  // whatever way the program ends
  return &terminal;
}

}  // namespace console
