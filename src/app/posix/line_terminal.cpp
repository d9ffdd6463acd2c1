#include "app/plain/line_terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cwchar>

#include "console/control_chars.h"
#include "console/terminfo/controlling_terminal.h"
#include "console/terminfo/input/key_decoder.h"
#include "console/terminfo/input/utf8_step.h"
#include "console/terminfo/locale_encoding.h"
#include "console/terminfo/never_destroyed.h"
#include "console/terminfo/output/palette.h"
#include "console/terminfo/signals.h"

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;
// A canonical read gives at most one line, and a line holds at most 4095 characters.
constexpr int ReadLength = 4096;

// The flags that reading a line needs, beside the user's own.
termios ForLines(const termios& found) {
  termios modes = found;
  modes.c_lflag |= ICANON | ISIG;
  modes.c_iflag |= ICRNL;
  if (console::LocaleIsUtf8()) {
    modes.c_iflag |= IUTF8;
  }
  return modes;
}

// Where set differs from found, now gets found's flag; the rest of now stays.
void PutBack(tcflag_t& now, tcflag_t found, tcflag_t set) {
  const tcflag_t changed = found ^ set;
  now = (now & ~changed) | (found & changed);
}

class PosixLineTerminal final : public LineTerminal {
 public:
  PosixLineTerminal() = default;
  PosixLineTerminal(const PosixLineTerminal&) = delete;
  PosixLineTerminal& operator=(const PosixLineTerminal&) = delete;

  bool Open(const char*& problem);
  Ending ReadLine(id_text::Reader& reader) override;
  void Write(const ByteString& text) override;
  void WriteCharacter(char32_t ch) override;
  [[nodiscard]] bool EchoesBreak() const override {
    return (found_.c_lflag & ECHO) != 0 && (found_.c_lflag & ECHOCTL) != 0;
  }
  [[nodiscard]] int PendingSignal() const override { return console::PendingSignal(); }
  void Release() override;

 private:
  void PutBackModes();
  // False where the terminal could not be set; a signal that came first is left noted.
  bool SetModes(const char*& problem);
  void Stop();
  void FeedByte(std::uint8_t byte, id_text::Reader& reader);
  void FeedEightBit(std::uint8_t byte, id_text::Reader& reader);
  void FinishCharacter(id_text::Reader& reader);
  void Put(const char* bytes, std::size_t length);

  int tty_ = -1;
  termios found_{};
  termios set_{};
  bool taken_ = false;
  console::GlyphEncoding glyphs_{};
  console::InputEncoding input_{};
  console::Utf8Step step_{};
};

bool PosixLineTerminal::Open(const char*& problem) {
  console::InstallSignalHandlers();
  tty_ = console::OpenControllingTerminal(problem);
  if (tty_ < 0 || !console::ReadModes(tty_, found_, problem)) {
    return false;
  }
  glyphs_ = console::LocaleGlyphs();
  input_ = console::LocaleInput();
  set_ = ForLines(found_);
  return SetModes(problem);
}

bool PosixLineTerminal::SetModes(const char*& problem) {
  switch (console::SetModesInForeground(tty_, set_, problem)) {
    case console::ModeChange::Done:
      taken_ = true;
      console::SetEmergencyRestore(tty_, nullptr, 0, found_);
      return true;
    case console::ModeChange::Interrupted:
      return true;  // the first read ends the program by the signal
    case console::ModeChange::Failed:
      break;
  }
  return false;
}

void PosixLineTerminal::PutBackModes() {
  if (!taken_) {
    return;
  }
  taken_ = false;
  console::ClearEmergencyRestore();
  termios now = set_;
  tcgetattr(tty_, &now);
  PutBack(now.c_iflag, found_.c_iflag, set_.c_iflag);
  PutBack(now.c_lflag, found_.c_lflag, set_.c_lflag);
  tcsetattr(tty_, TCSANOW, &now);
}

void PosixLineTerminal::Release() { PutBackModes(); }

// Ctrl-Z: the user's modes while stopped, as the shell expects them, and this mode's
// again after the continue.
void PosixLineTerminal::Stop() {
  PutBackModes();
  console::StopByDefaultAction();
  const char* problem = nullptr;
  SetModes(problem);
  console::ForgetContinue();
}

// A byte that forms no UTF-8: the 8-bit locale's character, as the form reads it.
void PosixLineTerminal::FeedEightBit(std::uint8_t byte, id_text::Reader& reader) {
  reader.FeedCharacter(console::EightBitCharacter(input_, byte).value_or(ReplacementCharacter));
}

void PosixLineTerminal::FeedByte(std::uint8_t byte, id_text::Reader& reader) {
  for (;;) {
    switch (step_.Step(byte)) {
      case console::Utf8Step::Result::Character:
        reader.FeedCharacter(step_.Character());
        return;
      case console::Utf8Step::Result::Incomplete:
        return;
      case console::Utf8Step::Result::Stray:
        FeedEightBit(byte, reader);
        return;
      case console::Utf8Step::Result::BrokenOff:
        for (std::uint8_t broken : step_.Broken()) {
          FeedEightBit(broken, reader);
        }
        break;  // and the byte again
    }
  }
}

void PosixLineTerminal::FinishCharacter(id_text::Reader& reader) {
  if (step_.Unfinished()) {
    step_.BreakOff();
    for (std::uint8_t broken : step_.Broken()) {
      FeedEightBit(broken, reader);
    }
  }
}

// The signals stay blocked but inside the wait, so that none comes between the look at
// them and the wait.
LineTerminal::Ending PosixLineTerminal::ReadLine(id_text::Reader& reader) {
  const sigset_t noted = console::NotedSignals();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &noted, &old);
  Ending ending = Ending::Closed;
  std::uint8_t bytes[ReadLength];
  for (;;) {
    if (console::EndingSignalPending()) {
      ending = Ending::Signal;
      break;
    }
    if (console::TakeStop()) {
      Stop();
      ending = Ending::Resumed;
      break;
    }
    if (console::TakeContinue()) {  // a stop by another hand, in which the shell had the tty
      const char* problem = nullptr;
      SetModes(problem);
      ending = Ending::Resumed;
      break;
    }
    const ssize_t got = read(tty_, bytes, sizeof bytes);
    if (got > 0) {
      const bool lineEnd = bytes[got - 1] == console::LineFeed;
      for (ssize_t i = 0; i < got - (lineEnd ? 1 : 0); ++i) {
        FeedByte(bytes[i], reader);
      }
      if (lineEnd) {
        FinishCharacter(reader);
        ending = Ending::Line;
        break;
      }
      continue;  // Ctrl-D after text: the text stays, the line goes on
    }
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      break;  // Closed
    }
    pollfd input{tty_, POLLIN, 0};
    ppoll(&input, 1, nullptr, &old);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return ending;
}

// A terminal that has stopped taking output gets only what it takes at once once a signal
// that ends the program has come.
void PosixLineTerminal::Put(const char* bytes, std::size_t length) {
  const sigset_t noted = console::NotedSignals();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &noted, &old);
  for (std::size_t at = 0; at < length;) {
    const ssize_t written = write(tty_, bytes + at, length - at);
    if (written > 0) {
      at += static_cast<std::size_t>(written);
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
               !console::EndingSignalPending()) {
      pollfd output{tty_, POLLOUT, 0};
      ppoll(&output, 1, nullptr, &old);
    } else if (written < 0 && errno != EINTR) {
      break;
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void PosixLineTerminal::Write(const ByteString& text) {
  char bytes[ByteString::MaxLength() * console::GlyphBytesMax];
  std::size_t length = 0;
  for (int i = 1; i <= text.Length(); ++i) {
    const std::uint8_t ch = text.At(i);
    if (ch == console::LineFeed) {
      bytes[length++] = '\n';
    } else {
      length += console::EncodeText(glyphs_, ch, bytes + length);
    }
  }
  Put(bytes, length);
}

// Controls, marks without their letter and what the locale cannot encode go out as
// their number, so that no typed character reaches the terminal as a command.
void PosixLineTerminal::WriteCharacter(char32_t ch) {
  char bytes[std::max<std::size_t>(MB_LEN_MAX, sizeof "U+10FFFF")];
  std::mbstate_t state{};
  const auto wide = static_cast<wchar_t>(ch);
  std::size_t length = wcwidth(wide) > 0 ? std::wcrtomb(bytes, wide, &state) : std::size_t(-1);
  if (length == std::size_t(-1)) {
    length = static_cast<std::size_t>(
        std::snprintf(bytes, sizeof bytes, "U+%04X", static_cast<unsigned>(ch)));
  }
  Put(bytes, length);
}

console::NeverDestroyed<PosixLineTerminal> kept;

}  // namespace

namespace line_terminal {

bool InputIsTerminal() { return isatty(STDIN_FILENO) == 1 && tcgetsid(STDIN_FILENO) == getsid(0); }

LineTerminal* Open(const char*& problem) {
  return kept.object.Open(problem) ? &kept.object : nullptr;
}

}  // namespace line_terminal
