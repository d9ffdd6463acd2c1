#include "console/terminfo/session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>

#include "console/console.h"
#include "console/control_chars.h"
#include "console/cp437.h"
#include "console/size_notice.h"
#include "console/terminfo/input/key_reader.h"
#include "console/terminfo/output/output_buffer.h"
#include "console/terminfo/output/painter.h"
#include "console/terminfo/output/palette.h"
#include "console/terminfo/signals.h"
#include "console/terminfo/terminal_modes.h"
#include "console/terminfo/terminfo.h"

namespace console {
namespace {

// Where the terminal is: not yet taken, showing the screen or the notice that it is too
// small, given back for a stop, or given back for good.
enum class State : std::uint8_t { Idle, Shown, Notice, Stopped, Released };

bool LocaleIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }
bool LocaleIsAscii() { return std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0; }

GlyphEncoding LocaleGlyphs() {
  GlyphEncoding encoding;
  encoding.utf8 = LocaleIsUtf8();
  for (int ch = 1; !encoding.utf8 && ch < 256; ++ch) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    auto glyph = static_cast<wchar_t>(Cp437Glyph(static_cast<std::uint8_t>(ch)));
    if (std::wcrtomb(bytes, glyph, &state) == 1) {
      encoding.single[ch] = static_cast<std::uint8_t>(bytes[0]);
    }
  }
  return encoding;
}

InputEncoding LocaleInput() {
  InputEncoding encoding;
  if (LocaleIsUtf8()) {
    encoding.kind = InputEncoding::Kind::Utf8;
  } else if (LocaleIsAscii()) {
    encoding.kind = InputEncoding::Kind::Utf8ElseLatin1;
  } else {
    encoding.kind = InputEncoding::Kind::SingleByte;
    for (int byte = 0; byte < 256; ++byte) {
      wint_t ch = std::btowc(byte);
      encoding.singleByte[byte] = ch == WEOF ? 0 : static_cast<char32_t>(ch);
    }
  }
  return encoding;
}

class Session final : public Terminal {
 public:
  bool Probe(const char*& problem);

  [[nodiscard]] bool HasColors() const override { return palette_.HasColors(); }
  void Show(const Screen& screen, int cursorColumn, int cursorRow, bool brightBackground) override;
  void Beep() override;
  KeyEvent ReadKey() override;
  bool KeyWaiting() override;
  [[nodiscard]] int PendingSignal() const override { return console::PendingSignal(); }
  void Release() override;
  void WriteReleased(const std::uint8_t* text, int length) override;

 private:
  [[nodiscard]] bool Taken() const { return state_ == State::Shown || state_ == State::Notice; }
  void Take();
  void GiveBack();
  void Send(const char* cap);
  void PrepareGiveBack();
  void PutStartBytes();
  void ReadSize();
  void Draw();
  std::optional<KeyEvent> TakeSignals();
  void Stop();
  void Resume();
  std::optional<KeyEvent> NextKey();

  State state_ = State::Idle;
  TermCaps caps_{};
  GlyphEncoding glyphs_{};
  Palette palette_{};
  OutputBuffer out_{STDOUT_FILENO};
  Painter painter_{caps_, palette_, out_};
  std::optional<KeyReader> keys_;
  termios userModes_{};
  int inputFlags_ = 0;  // the descriptors' file flags as the user had them
  int outputFlags_ = 0;
  int rows_ = ScreenRows;
  int columns_ = ScreenColumns;
  // What the console asked for last, drawn again after a stop or a resize.
  Screen shown_{};
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
  // The bytes that give the terminal back, for a crash handler too.
  char giveBack_[ModeBytesMax]{};
  int giveBackLength_ = 0;
};

bool Session::Probe(const char*& problem) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    problem = "Standardeingabe und -ausgabe muessen ein Terminal sein.";
    return false;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    problem = "Die Umgebungsvariable TERM ist nicht gesetzt.";
    return false;
  }
  if (!LoadTermCaps(type, STDOUT_FILENO, caps_, problem) ||
      tcgetattr(STDIN_FILENO, &userModes_) != 0) {
    return false;
  }
  inputFlags_ = fcntl(STDIN_FILENO, F_GETFL);
  outputFlags_ = fcntl(STDOUT_FILENO, F_GETFL);
  glyphs_ = LocaleGlyphs();
  palette_ = Palette(caps_, glyphs_);
  keys_.emplace(STDIN_FILENO, LocaleInput(),
                std::span<const KeyString>(caps_.keyStrings.data(), caps_.keyCount));
  return true;
}

void Session::Send(const char* cap) {
  char bytes[CapBytesMax];
  out_.Put(bytes, ExpandCap(cap, bytes, sizeof bytes));
}

// For the end and for a crash handler; the scroll region depends on the size.
void Session::PrepareGiveBack() {
  giveBackLength_ = static_cast<int>(EndBytes(caps_, rows_, giveBack_));
}

void Session::ReadSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  } else {
    rows_ = caps_.rows > 0 ? caps_.rows : ScreenRows;
    columns_ = caps_.cols > 0 ? caps_.cols : ScreenColumns;
  }
  painter_.Resize(rows_, columns_);
  PrepareGiveBack();
}

void Session::Take() {
  termios raw = userModes_;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    std::fputs("pelu-id: Das Terminal laesst sich nicht einstellen.\n", stderr);
    std::exit(NoTerminalExitCode);
  }
  // Output that the terminal cannot take at once waits in a poll that a signal ends.
  fcntl(STDIN_FILENO, F_SETFL, inputFlags_ | O_NONBLOCK);
  fcntl(STDOUT_FILENO, F_SETFL, outputFlags_ | O_NONBLOCK);
  ReadSize();
  SetEmergencyRestore(giveBack_, giveBackLength_, userModes_, inputFlags_, outputFlags_);
  PutStartBytes();
  state_ = State::Shown;
}

// Sent with the first frame, in its one write.
void Session::PutStartBytes() {
  char bytes[ModeBytesMax];
  out_.Put(bytes, StartBytes(caps_, rows_, bytes));
  painter_.Forget();  // the screen entered, and csr, may have moved the cursor
}

void Session::GiveBack() {
  if (!Taken()) {
    return;
  }
  out_.Put(giveBack_, static_cast<std::size_t>(giveBackLength_));
  out_.Flush();
  painter_.Forget();
  ClearEmergencyRestore();
  tcsetattr(STDIN_FILENO, TCSANOW, &userModes_);
  fcntl(STDIN_FILENO, F_SETFL, inputFlags_);
  fcntl(STDOUT_FILENO, F_SETFL, outputFlags_);
  tcflush(STDIN_FILENO, TCIFLUSH);
}

void Session::Draw() {
  if (columns_ < ScreenColumns || rows_ < NeededRows) {
    painter_.ShowText(NoticeLines, NoticeLineCount);
    state_ = State::Notice;
  } else {
    painter_.Paint(shown_, cursorRow_ - 1, cursorColumn_ - 1);
    state_ = State::Shown;
  }
  if (!out_.Flush()) {
    painter_.Forget();  // what did not reach the terminal is not on it
  }
}

void Session::Show(const Screen& screen, int cursorColumn, int cursorRow, bool brightBackground) {
  if (state_ == State::Released || state_ == State::Stopped) {
    return;
  }
  if (state_ == State::Idle) {
    Take();
  }
  if (brightBackground != palette_.BrightBackground()) {
    palette_.SetBrightBackground(brightBackground);
    painter_.Forget();
  }
  shown_ = screen;
  cursorColumn_ = cursorColumn;
  cursorRow_ = cursorRow;
  Draw();
}

void Session::Beep() {
  if (Taken()) {
    painter_.Beep();
    out_.Flush();
  }
}

// Gives the terminal back as at an end, then stops; a continue takes it again.
void Session::Stop() {
  if (Taken()) {
    GiveBack();
    state_ = State::Stopped;
  }
  raise(SIGSTOP);
}

// After any stop: the terminal may have been used meanwhile, so everything is set and
// drawn again.
void Session::Resume() {
  if (state_ != State::Stopped && !Taken()) {
    return;
  }
  if (Taken()) {
    // Stopped without a word, or not at all: the alternate screen may still be on, and
    // entering it again would save this screen's cursor over the user's.
    Send(caps_.leaveScreen);
  }
  state_ = State::Idle;
  Take();
  Draw();
}

std::optional<KeyEvent> Session::TakeSignals() {
  if (EndingSignalPending()) {
    return KeyEvent{KeyEvent::Kind::Interrupted, 0};
  }
  if (TakeStop()) {
    Stop();
  }
  if (TakeContinue()) {
    Resume();
  }
  if (TakeResize() && Taken()) {
    ReadSize();
    Draw();
  }
  return std::nullopt;
}

// A key that has arrived, a signal's event, or nothing; keys are not taken while the
// notice stands.
std::optional<KeyEvent> Session::NextKey() {
  for (;;) {
    if (std::optional<KeyEvent> event = TakeSignals()) {
      return event;
    }
    KeyReader::Status status = keys_->Ready();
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
KeyEvent Session::ReadKey() {
  if (state_ == State::Released) {
    return KeyEvent{KeyEvent::Kind::Hangup, 0};
  }
  if (std::optional<KeyEvent> key = NextKey()) {
    return *key;  // what has arrived needs no wait, so no signal can be lost to one
  }
  sigset_t noted = NotedSignals();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &noted, &old);
  KeyEvent result{KeyEvent::Kind::Hangup, 0};
  for (;;) {
    if (std::optional<KeyEvent> key = NextKey()) {
      result = *key;
      break;
    }
    if (!keys_->Wait(old)) {
      break;
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return result;
}

bool Session::KeyWaiting() {
  // Only keys count; a signal is looked at by the next read.
  return state_ != State::Released && keys_->Ready() == KeyReader::Status::Key;
}

void Session::Release() {
  GiveBack();
  state_ = State::Released;
}

void Session::WriteReleased(const std::uint8_t* text, int length) {
  // The end is near: a terminal that has stopped reading gets what it takes at once.
  bool hurry = EndingSignalPending();
  if (hurry) {
    fcntl(STDOUT_FILENO, F_SETFL, outputFlags_ | O_NONBLOCK);
  }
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
  if (hurry) {
    fcntl(STDOUT_FILENO, F_SETFL, outputFlags_);
  }
}

Session& Instance() {
  static Session session;
  return session;
}

extern "C" void ReleaseAtExit() { Instance().Release(); }

}  // namespace

Terminal* OpenTerminalSession(const char*& problem) {
  Session& session = Instance();
  if (!session.Probe(problem)) {
    return nullptr;
  }
  std::atexit(ReleaseAtExit);  // whatever way the program ends
  return &session;
}

}  // namespace console
