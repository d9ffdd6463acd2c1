#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>

#include "console/resize_settle.h"
#include "console/terminal.h"
#include "console/terminfo/input/key_reader.h"
#include "console/terminfo/output/output_buffer.h"
#include "console/terminfo/output/painter.h"
#include "console/terminfo/output/palette.h"
#include "console/terminfo/terminal_modes.h"
#include "console/terminfo/terminfo.h"
#include "console/terminfo/utf8_probe.h"

namespace console {

// The controlling terminal, driven at terminfo's level, whatever standard input and
// output are. Made once by main and handed to the console, which gives it back at every
// end. Nothing is drawn until the console first shows its screen, and then only with the
// job in the foreground. No destructor: in main it would need the C++ runtime's unwinder.
class TerminalSession final : public Terminal {
 public:
  TerminalSession() = default;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Opens the terminal and reads its type's description; false and a one-line reason
  // where there is no controlling terminal or its type cannot be driven.
  bool Open(const char*& problem);
  // After a failed Open: the terminal is there, but TERM names no type that can place the
  // cursor (unset, unknown, dumb).
  [[nodiscard]] bool TypeCannotDraw() const { return typeCannotDraw_; }

  [[nodiscard]] bool HasColors() const override { return palette_.HasColors(); }
  void Show(const Screen& screen, RowMarks changed, int cursorColumn, int cursorRow,
            bool brightBackground) override;
  void Beep() override;
  KeyEvent ReadKey() override;
  bool KeyWaiting() override;
  [[nodiscard]] int PendingSignal() const override;
  void Release() override;
  void WriteReleased(const std::uint8_t* text, int length) override;

 private:
  // Where the terminal is: not yet taken, showing the screen or the notice that it is too
  // small, given back for a stop, or given back for good.
  enum class State : std::uint8_t { Idle, Shown, Notice, Stopped, Released };

  [[nodiscard]] bool Taken() const { return state_ == State::Shown || state_ == State::Notice; }
  bool Take();
  void GiveBack();
  void PrepareGiveBack();
  void PutStartBytes();
  void SwitchToUtf8();
  [[nodiscard]] TerminalSize CurrentSize() const;
  void ReadSize();
  void WaitForSettledSize(const sigset_t& wakeMask);
  void Draw();
  std::optional<KeyEvent> TakeSignals();
  void Stop();
  void Resume();
  std::optional<KeyEvent> NextKey();

  int tty_ = -1;
  bool typeCannotDraw_ = false;
  State state_ = State::Idle;
  TermCaps caps_{};
  GlyphEncoding glyphs_{};
  Palette palette_{};
  OutputBuffer out_{-1};
  Painter painter_{caps_, palette_, out_};
  std::optional<KeyReader> keys_;
  termios userModes_{};
  int rows_ = ScreenRows;  // the size last painted
  int columns_ = ScreenColumns;
  ResizeSettle resize_;
  Utf8Probe probe_;
  // What the console asked for last, drawn again after a stop or a resize.
  Screen shown_{};
  RowMarks unpainted_ = AllRows;  // rows of shown_ that changed since the last paint
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
  // The bytes that give the terminal back, for a crash handler too.
  char giveBack_[ModeBytesMax]{};
  int giveBackLength_ = 0;
};

}  // namespace console
