#include "console/terminfo/session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "console/console.h"
#include "console/control_chars.h"
#include "console/size_notice.h"
#include "console/terminfo/controlling_terminal.h"
#include "console/terminfo/input/key_reader.h"
#include "console/terminfo/locale_encoding.h"
#include "console/terminfo/output/output_buffer.h"
#include "console/terminfo/output/painter.h"
#include "console/terminfo/output/palette.h"
#include "console/terminfo/signals.h"
#include "console/terminfo/terminal_modes.h"
#include "console/terminfo/terminfo.h"
#include "console/terminfo/utf8_probe.h"
#include "console/translatable.h"

namespace console {

bool TerminalSession::Open(const char*& problem) {
  tty_ = OpenControllingTerminal(problem);
  if (tty_ < 0) {
    return false;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    problem = Translatable("The environment variable TERM is not set.");
    typeCannotDraw_ = true;
    return false;
  }
  if (!LoadTermCaps(type, tty_, caps_, problem)) {
    typeCannotDraw_ = true;
    return false;
  }
  if (!ReadModes(tty_, userModes_, problem)) {
    return false;
  }
  out_.Attach(tty_);
  glyphs_ = LocaleGlyphs();
  palette_ = Palette(caps_, glyphs_);
  keys_.emplace(tty_, LocaleInput(),
                std::span<const KeyString>(caps_.keyStrings.data(), caps_.keyCount));
  return true;
}

int TerminalSession::PendingSignal() const { return console::PendingSignal(); }

// For the end and for a crash handler; the scroll region depends on the size.
void TerminalSession::PrepareGiveBack() {
  giveBackLength_ = static_cast<int>(EndBytes(caps_, rows_, giveBack_));
}

TerminalSize TerminalSession::CurrentSize() const {
  winsize size{};
  if (ioctl(tty_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    return {size.ws_row, size.ws_col};
  }
  return {caps_.rows > 0 ? caps_.rows : ScreenRows, caps_.cols > 0 ? caps_.cols : ScreenColumns};
}

void TerminalSession::ReadSize() {
  TerminalSize size = CurrentSize();
  rows_ = size.rows;
  columns_ = size.columns;
  resize_.Reset();
  WatchSize(tty_, rows_, columns_);
  painter_.Resize(rows_, columns_);
  PrepareGiveBack();
}

// False where a signal that ends the program came first; the console ends it then. A
// terminal that cannot be had ends the program here: nothing of it was changed.
bool TerminalSession::Take() {
  const char* problem = nullptr;
  switch (SetModesInForeground(tty_, RawModes(userModes_), problem)) {
    case ModeChange::Done:
      break;
    case ModeChange::Interrupted:
      return false;
    case ModeChange::Failed:
      state_ = State::Released;  // nothing to give back, and nothing more to show
      EndWithoutTerminal(problem);
  }
  ForgetContinue();  // what follows sets and draws everything
  ReadSize();
  SetEmergencyRestore(tty_, giveBack_, giveBackLength_, userModes_);
  PutStartBytes();
  if (!glyphs_.utf8 && probe_.Send(caps_, out_, NowMs())) {
    painter_.Forget();
  }
  state_ = State::Shown;
  return true;
}

// Sent with the first frame, in its one write.
void TerminalSession::PutStartBytes() {
  char bytes[ModeBytesMax];
  out_.Put(bytes, StartBytes(caps_, rows_, bytes));
  painter_.Forget();  // the screen entered, and csr, may have moved the cursor
}

// All output in UTF-8 from now on, whatever the locale, and the screen painted again
// whole: one screen never mixes the locale's glyphs with UTF-8 ones. Input needs no
// change: bytes that form UTF-8 are read as such in every locale.
void TerminalSession::SwitchToUtf8() {
  glyphs_.utf8 = true;
  bool bright = palette_.BrightBackground();
  palette_ = Palette(caps_, glyphs_);
  palette_.SetBrightBackground(bright);
  painter_.Forget();
  if (Taken()) {
    Draw();
  }
}

void TerminalSession::GiveBack() {
  if (!Taken()) {
    return;
  }
  // While the tty is still raw: an answer that came after the end would be echoed.
  AwaitAnswer(probe_, *keys_, tty_);
  out_.Put(giveBack_, static_cast<std::size_t>(giveBackLength_));
  out_.Flush();
  painter_.Forget();
  ClearEmergencyRestore();
  tcsetattr(tty_, TCSANOW, &userModes_);
  tcflush(tty_, TCIFLUSH);
}

void TerminalSession::Draw() {
  if (columns_ < ScreenColumns || rows_ < NeededRows) {
    painter_.ShowText(NoticeLines, NoticeLineCount);
    state_ = State::Notice;
  } else {
    painter_.Paint(shown_, unpainted_, cursorRow_ - 1, cursorColumn_ - 1);
    unpainted_ = 0;
    state_ = State::Shown;
  }
  if (!out_.Flush()) {
    painter_.Forget();  // what did not reach the terminal is not on it
  }
}

void TerminalSession::Show(const Screen& screen, RowMarks changed, int cursorColumn, int cursorRow,
                           bool brightBackground) {
  // Kept also while the terminal is not ours: it is painted from this copy once it is.
  for (int row = 0; row < ScreenRows; ++row) {
    if ((changed >> row & 1U) != 0) {
      std::copy_n(&screen[static_cast<std::size_t>(row) * ScreenColumns], ScreenColumns,
                  &shown_[static_cast<std::size_t>(row) * ScreenColumns]);
    }
  }
  unpainted_ |= changed;
  if (state_ == State::Released || state_ == State::Stopped) {
    return;
  }
  if (state_ == State::Idle && !Take()) {
    return;
  }
  if (brightBackground != palette_.BrightBackground()) {
    palette_.SetBrightBackground(brightBackground);
    painter_.Forget();
  }
  cursorColumn_ = cursorColumn;
  cursorRow_ = cursorRow;
  Draw();
}

void TerminalSession::Beep() {
  if (Taken()) {
    painter_.Beep();
    out_.Flush();
  }
}

// Gives the terminal back as at an end, then stops; once continued, or not stopped at
// all, takes it again.
void TerminalSession::Stop() {
  if (Taken()) {
    GiveBack();
    state_ = State::Stopped;
  }
  StopByDefaultAction();
  Resume();
}

// After any stop: the terminal may have been used meanwhile, so everything is set and
// drawn again.
void TerminalSession::Resume() {
  if (state_ != State::Stopped && !Taken()) {
    return;
  }
  if (Taken()) {
    // Stopped without a word, or not at all: everything of the start may still be on.
    // The end's bytes first, so that the start pushes no second set of keyboard flags and
    // entering the alternate screen again saves no cursor of this one over the user's.
    out_.Put(giveBack_, static_cast<std::size_t>(giveBackLength_));
  }
  state_ = State::Idle;
  if (Take()) {
    Draw();
  }
}

// An ending signal, also one that came during a stop, goes before everything else.
std::optional<KeyEvent> TerminalSession::TakeSignals() {
  if (!EndingSignalPending()) {
    if (TakeStop()) {
      Stop();
    }
    if (TakeContinue()) {
      Resume();
    }
    if (TakeResize() && Taken()) {
      resize_.Note(CurrentSize(), TerminalSize{rows_, columns_}, TakeOtherSizeSeen(), NowMs());
    }
    if (resize_.Pending() && resize_.Left(NowMs()) == 0 &&
        resize_.Settle(CurrentSize(), TerminalSize{rows_, columns_}) && Taken()) {
      ReadSize();
      // Some terminals keep the region of the old size, and the repaint's line feeds
      // would scroll it; the cursor, which csr moves, is unknown after a resize anyway.
      char region[CapBytesMax];
      out_.Put(region, ScrollRegionBytes(caps_, rows_, region));
      Draw();
    }
  }
  if (EndingSignalPending()) {
    return KeyEvent{KeyEvent::Kind::Interrupted, 0};
  }
  return std::nullopt;
}

// Until a storm of resizes has settled: only signals end this wait, the keys stay unread.
void TerminalSession::WaitForSettledSize(const sigset_t& wakeMask) {
  timespec limit = WaitOf(resize_.Left(NowMs()));
  ppoll(nullptr, 0, &limit, &wakeMask);
}

// A key that has arrived, a signal's event, or nothing; keys are not taken while the
// notice stands.
std::optional<KeyEvent> TerminalSession::NextKey() {
  for (;;) {
    if (std::optional<KeyEvent> event = TakeSignals()) {
      return event;
    }
    if (resize_.Pending()) {
      return std::nullopt;  // the next key goes to the screen at its settled size
    }
    KeyReader::Status status = keys_->Ready();
    if (ShowsUtf8(probe_, *keys_, NowMs()) && !glyphs_.utf8) {
      SwitchToUtf8();
    }
    if (status == KeyReader::Status::Ended) {
      return KeyEvent{KeyEvent::Kind::Hangup, 0};
    }
    if (status == KeyReader::Status::Nothing) {
      return std::nullopt;
    }
    KeyEvent key = keys_->Take();
    if (state_ != State::Notice || key.kind == KeyEvent::Kind::Break) {
      return key;
    }
  }
}

// The signals stay blocked except inside the wait, so one that comes between the look at
// the flags and the wait still ends the wait.
KeyEvent TerminalSession::ReadKey() {
  if (state_ == State::Released) {
    return KeyEvent{KeyEvent::Kind::Hangup, 0};
  }
  if (std::optional<KeyEvent> key = NextKey()) {
    return *key;  // what has arrived needs no wait, so no signal can be lost to one
  }
  const sigset_t& noted = NotedSignals();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &noted, &old);
  KeyEvent result{KeyEvent::Kind::Hangup, 0};
  for (;;) {
    if (std::optional<KeyEvent> key = NextKey()) {
      result = *key;
      break;
    }
    if (resize_.Pending()) {
      WaitForSettledSize(old);
    } else if (!keys_->Wait(old)) {
      break;
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return result;
}

bool TerminalSession::KeyWaiting() {
  // Only keys count; a signal is looked at by the next read.
  return state_ != State::Released && keys_->Ready() == KeyReader::Status::Key;
}

void TerminalSession::Release() {
  GiveBack();
  state_ = State::Released;
}

// With a signal that ends the program pending, a terminal that has stopped reading gets
// only what it takes at once.
void TerminalSession::WriteReleased(const std::uint8_t* text, int length) {
  for (int i = 0; i < length; ++i) {
    std::uint8_t ch = text[i];
    if (ch == Bell || ch == Backspace || ch == LineFeed || ch == CarriageReturn) {
      out_.Put(static_cast<char>(ch));
      continue;
    }
    char bytes[GlyphBytesMax];
    out_.Put(bytes, EncodeText(glyphs_, ch, bytes));
  }
  out_.Flush();
}

}  // namespace console
