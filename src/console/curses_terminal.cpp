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
#include "console/curses_moves.h"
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

// All bytes of one update, sent with one write: vid_puts and tputs hand them over byte by
// byte to a plain function.
constexpr std::size_t OutputSize = 64 * 1024;
char output[OutputSize];
std::size_t outputLength = 0;

void SendOutput() {
  std::size_t sent = 0;
  while (sent < outputLength) {
    ssize_t done = write(STDOUT_FILENO, output + sent, outputLength - sent);
    if (done < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;  // the terminal is gone; the input side notices
    }
    sent += static_cast<std::size_t>(done);
  }
  outputLength = 0;
}

int PutByte(int ch) {
  if (outputLength == OutputSize) {
    SendOutput();
  }
  output[outputLength++] = static_cast<char>(ch);
  return ch;
}

void PutBytes(const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    PutByte(static_cast<unsigned char>(bytes[i]));
  }
}

// What one cell takes on the terminal: rendition and the bytes of its character.
struct Shape {
  attr_t attrs;
  short pair;
  std::uint8_t length;
  char bytes[MB_LEN_MAX];
};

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
  [[nodiscard]] bool CursorOnScreen() const;
  Shape ShapeOf(Cell cell);
  void Rendition(Attr attr, attr_t& attrs, short& pair);
  short PairFor(int foreground, int background);
  [[nodiscard]] bool Erasable(const Shape& shape) const;
  void SetRendition(const Shape& shape);
  void MoveTo(int row, int column);
  void Advance(int column);
  void DrawCorner(const Shape& shape);
  void Paint(const Screen& target, bool everything);
  void ClearWithCurses();
  void AfterCursesUpdate(bool blankScreen);
  void ClearForRepaint();
  void FullRepaint();
  void Finish();
  void ShowNotice();
  void RepaintAll();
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
  Screen shown_{};  // what the console asked for last
  bool haveShown_ = false;
  Screen front_{};  // what the terminal shows, where frontValid_
  bool frontValid_ = false;
  bool blankByCurses_ = false;  // ncurses has just cleared the screen and nothing is drawn
  int atRow_ = -1;              // the terminal's cursor, 0-based; -1: unknown
  int atColumn_ = 0;
  attr_t currentAttrs_ = A_NORMAL;  // the terminal's rendition, where currentKnown_
  short currentPair_ = 0;
  bool currentKnown_ = false;
  CursorMoves moves_{};
  bool backColorErase_ = false;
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
  DefineCommonKeySequences();
  nodelay(stdscr, TRUE);  // waiting is done with ppoll, see WaitForKey
  intrflush(stdscr, FALSE);
  if (colors_ && has_colors()) {
    start_color();
    colorCount_ = COLORS;
    colorsOn_ = colorCount_ >= 8;
  }
  ChooseGlyphs();
  moves_ = CurrentCursorMoves();
  backColorErase_ = back_color_erase;
  ClearWithCurses();  // stdscr stays untouched from here on, so wgetch never refreshes it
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

Shape CursesTerminal::ShapeOf(Cell cell) {
  Shape shape{};
  Rendition(cell.attr, shape.attrs, shape.pair);
  const Glyph& glyph = glyphs_[cell.ch];
  wchar_t ch = glyph.ch;
  switch (glyph.way) {
    case GlyphWay::ReverseBlank:
      shape.attrs ^= A_REVERSE;
      break;
    case GlyphWay::LineDrawing: {
      // acs_map knows this terminal's line-drawing set and an ASCII stand-in where it
      // has none.
      chtype drawn = NCURSES_ACS(static_cast<unsigned char>(glyph.ch));
      ch = static_cast<wchar_t>(drawn & A_CHARTEXT);
      shape.attrs |= drawn & (A_ATTRIBUTES & ~A_COLOR);
      break;
    }
    case GlyphWay::Native:
    case GlyphWay::Ascii:
      break;
  }
  std::mbstate_t state{};
  std::size_t size = std::wcrtomb(shape.bytes, ch, &state);
  if (size == static_cast<std::size_t>(-1)) {
    shape.bytes[0] = '?';
    size = 1;
  }
  shape.length = static_cast<std::uint8_t>(size);
  return shape;
}

// A blank that erasing gives: the terminal fills erased cells with the current
// background colour (bce) but with no other attribute.
bool CursesTerminal::Erasable(const Shape& shape) const {
  return shape.length == 1 && shape.bytes[0] == ' ' && shape.attrs == A_NORMAL &&
         (shape.pair == 0 || backColorErase_);
}

void CursesTerminal::SetRendition(const Shape& shape) {
  if (currentKnown_ && shape.attrs == currentAttrs_ && shape.pair == currentPair_) {
    return;
  }
  // As ncurses passes them itself: with the pair in the attributes too, or it resets first.
  constexpr short PairsInAttributes = 256;
  attr_t inAttributes =
      shape.pair < PairsInAttributes ? static_cast<attr_t>(COLOR_PAIR(shape.pair)) : 0;
  vid_puts(shape.attrs | inAttributes, shape.pair, nullptr, PutByte);
  currentAttrs_ = shape.attrs;
  currentPair_ = shape.pair;
  currentKnown_ = true;
}

void CursesTerminal::MoveTo(int row, int column) {
  if (atRow_ == row && atColumn_ == column) {
    return;
  }
  // A few cells that look as they should and have the current rendition may be
  // cheaper to write again than any move.
  constexpr int RewriteCells = 4;
  char rewrite[RewriteCells * MB_LEN_MAX];
  int rewriteLength = 0;
  bool canRewrite =
      atRow_ == row && column > atColumn_ && column - atColumn_ <= RewriteCells && currentKnown_;
  for (int c = atColumn_; canRewrite && c < column; ++c) {
    Shape shape = ShapeOf(front_[row * ScreenColumns + c]);
    canRewrite = shape.attrs == currentAttrs_ && shape.pair == currentPair_;
    std::memcpy(rewrite + rewriteLength, shape.bytes, shape.length);
    rewriteLength += shape.length;
  }
  char bytes[MoveBytesMax];
  int length = CheapestMove(moves_, atRow_, atColumn_, row, column, canRewrite ? rewrite : nullptr,
                            rewriteLength, bytes);
  PutBytes(bytes, static_cast<std::size_t>(length));
  atRow_ = row;
  atColumn_ = column;
}

// After a character in column: in the last column the cursor waits for a wrap, and
// terminals differ in what a move does then.
void CursesTerminal::Advance(int column) {
  atColumn_ = column + 1;
  if (atColumn_ >= COLS) {
    atRow_ = -1;
  }
}

// The bottom right cell of the terminal: a character there must not scroll.
void CursesTerminal::DrawCorner(const Shape& shape) {
  bool margins = auto_right_margin;
  bool toggle = Present(enter_am_mode) && Present(exit_am_mode);
  if (margins && !toggle) {
    return;  // left as it is: the program has only a blank there
  }
  MoveTo(LINES - 1, COLS - 1);
  SetRendition(shape);
  if (margins) {
    tputs(exit_am_mode, 1, PutByte);
  }
  PutBytes(shape.bytes, shape.length);
  if (margins) {
    tputs(enter_am_mode, 1, PutByte);
  }
  atRow_ = -1;
}

void CursesTerminal::Paint(const Screen& target, bool everything) {
  blankByCurses_ = false;
  int rows = VisibleRows();
  bool cornerIsOurs = LINES == rows && COLS == ScreenColumns;
  bool eraseToEnd = COLS == ScreenColumns && Present(clr_eol);
  bool eraseCells = Present(erase_chars);
  for (int row = 0; row < rows; ++row) {
    const Cell* want = &target[static_cast<std::size_t>(row) * ScreenColumns];
    Cell* have = &front_[static_cast<std::size_t>(row) * ScreenColumns];
    if (!everything && std::memcmp(want, have, sizeof(Cell) * ScreenColumns) == 0) {
      continue;
    }
    for (int column = 0; column < ScreenColumns; ++column) {
      if (!everything && want[column] == have[column]) {
        continue;
      }
      Shape shape = ShapeOf(want[column]);
      if (Erasable(shape)) {
        int run = 1;
        while (column + run < ScreenColumns && want[column + run] == want[column]) {
          ++run;
        }
        constexpr int EraseWorthFrom = 9;  // below it the spaces cost less than erase and move
        bool toEnd = column + run == ScreenColumns && eraseToEnd && run > 1;
        if (toEnd || (eraseCells && run >= EraseWorthFrom)) {
          MoveTo(row, column);
          SetRendition(shape);
          tputs(toEnd ? clr_eol : tiparm(erase_chars, run), 1, PutByte);
          std::fill(have + column, have + column + run, want[column]);
          column += run - 1;
          continue;
        }
      }
      have[column] = want[column];
      if (cornerIsOurs && row == rows - 1 && column == ScreenColumns - 1) {
        DrawCorner(shape);
        continue;
      }
      MoveTo(row, column);
      SetRendition(shape);
      PutBytes(shape.bytes, shape.length);
      Advance(column);
    }
  }
}

// ncurses clears the screen with its normal rendition; its stdscr stays blank.
void CursesTerminal::ClearWithCurses() {
  werase(stdscr);
  clearok(curscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
  AfterCursesUpdate(true);
}

// ncurses has drawn and left its normal rendition; where it left the cursor and what
// the screen shows are no longer ours to know.
void CursesTerminal::AfterCursesUpdate(bool blankScreen) {
  atRow_ = -1;
  currentAttrs_ = A_NORMAL;
  currentPair_ = 0;
  currentKnown_ = true;
  frontValid_ = false;
  blankByCurses_ = blankScreen;
}

// The screen's commonest blank, where erasing can give it, is made the cleared screen's
// so that those cells need no bytes.
void CursesTerminal::ClearForRepaint() {
  if (!blankByCurses_) {
    ClearWithCurses();
  }
  int cells = VisibleRows() * ScreenColumns;
  std::array<std::uint16_t, 256> counts{};
  for (int i = 0; i < cells; ++i) {
    if (shown_[i].ch == ' ') {
      ++counts[shown_[i].attr];
    }
  }
  Cell blank{' ',
             static_cast<Attr>(std::max_element(counts.begin(), counts.end()) - counts.begin())};
  Shape shape = ShapeOf(blank);
  // ncurses' normal rendition is colour pair 0, which the blank's pair may equal.
  short foreground = 0;
  short background = 0;
  short normalForeground = 0;
  short normalBackground = 0;
  bool normalColors =
      shape.pair == 0 || (pair_content(shape.pair, &foreground, &background) == OK &&
                          pair_content(0, &normalForeground, &normalBackground) == OK &&
                          foreground == normalForeground && background == normalBackground);
  bool plain =
      shape.length == 1 && shape.bytes[0] == ' ' && shape.attrs == A_NORMAL && normalColors;
  bool wholeTerminal = COLS == ScreenColumns && LINES <= ScreenRows;
  if (plain) {
    front_.fill(blank);
    frontValid_ = true;
  } else if (Erasable(shape) && wholeTerminal && Present(clear_screen)) {
    SetRendition(shape);
    tputs(clear_screen, 1, PutByte);
    atRow_ = 0;
    atColumn_ = 0;
    front_.fill(blank);
    frontValid_ = true;
  }
}

bool CursesTerminal::CursorOnScreen() const {
  return cursorColumn_ >= 1 && cursorColumn_ <= ScreenColumns && cursorRow_ >= 1 &&
         cursorRow_ <= VisibleRows();
}

// The cursor goes to its place after the drawing; hidden before it, shown after it, as
// curs_set sends at once.
void CursesTerminal::Finish() {
  if (CursorOnScreen()) {
    MoveTo(cursorRow_ - 1, cursorColumn_ - 1);
  }
  SendOutput();
  if (CursorOnScreen()) {
    curs_set(1);
  }
}

void CursesTerminal::FullRepaint() {
  noticeShown_ = false;
  if (!CursorOnScreen()) {
    curs_set(0);
  }
  ClearForRepaint();
  Paint(shown_, !frontValid_);
  frontValid_ = true;
  Finish();
}

void CursesTerminal::ShowNotice() {
  werase(stdscr);
  mvwaddstr(stdscr, 0, 0, "Bitte das Terminal auf mindestens");
  mvwaddstr(stdscr, 1, 0, "80x24 Zeichen vergroessern.");
  noticeShown_ = true;
  curs_set(0);
  clearok(curscr, TRUE);  // over what was drawn past ncurses
  wnoutrefresh(stdscr);
  doupdate();
  AfterCursesUpdate(false);
}

void CursesTerminal::RepaintAll() {
  if (!haveShown_) {
    return;
  }
  if (!LargeEnough()) {
    ShowNotice();
    return;
  }
  blankByCurses_ = false;  // the size changed under ncurses' picture
  FullRepaint();
}

void CursesTerminal::Show(const Screen& screen, int cursorColumn, int cursorRow,
                          bool brightBackground) {
  if (released_ || !Begin()) {
    return;
  }
  bool fresh = !haveShown_ || noticeShown_ || !frontValid_;
  bool everything = brightBackground != brightBackground_;
  brightBackground_ = brightBackground;
  cursorColumn_ = cursorColumn;
  cursorRow_ = cursorRow;
  shown_ = screen;
  haveShown_ = true;
  if (!LargeEnough()) {
    ShowNotice();
    return;
  }
  if (fresh) {
    FullRepaint();
    return;
  }
  if (!CursorOnScreen()) {
    curs_set(0);
  }
  Paint(screen, everything);
  Finish();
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
    // ncurses learns the rendition and the cursor that its endwin starts from.
    vid_puts(A_NORMAL, 0, nullptr, PutByte);
    SendOutput();
    bool known = atRow_ >= 0;
    mvcur(-1, -1, known ? atRow_ : 0, known ? atColumn_ : 0);
    std::fflush(stdout);  // mvcur's bytes go through stdio here; they must precede endwin's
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
