#pragma once

// The painter at work for a terminal type, with no terminal: its bytes caught from a pipe
// and shown in libvterm, next to the picture each screen should give.

#include <optional>
#include <string>

#include "console/terminfo/output/output_buffer.h"
#include "console/terminfo/output/painter.h"
#include "console/terminfo/output/palette.h"
#include "console/terminfo/program_screens.h"
#include "console/terminfo/terminfo.h"
#include "console/terminfo/vterm_screen.h"

// The encodings a locale can give.
enum class Encoding { Utf8, Ascii, Latin1 };
console::GlyphEncoding GlyphsFor(Encoding encoding);

// The colon form of SGR parameters ("38:2::r:g:b") as semicolons, which libvterm 0.1.4
// misreads.
std::string SemicolonParameters(const std::string& bytes);

class PaintedTerminal {
 public:
  // leftOver: what an earlier program sent, before the session's start.
  PaintedTerminal(const char* term, Encoding encoding, int rows = 25, int columns = 80,
                  const std::string& leftOver = "");
  ~PaintedTerminal();
  PaintedTerminal(const PaintedTerminal&) = delete;
  PaintedTerminal& operator=(const PaintedTerminal&) = delete;

  [[nodiscard]] bool Loaded() const { return loaded_; }
  // Paints the screen as the session does and gives the bytes of the update: with the rows
  // that differ from the screen painted last, or with the rows it says changed.
  std::string Paint(const ShownScreen& shown);
  std::string PaintMarked(const ShownScreen& shown);
  std::string ShowNotice(const char* const* lines, int count);
  std::string Beep();
  void Resize(int rows, int columns);
  void Forget();
  // Bytes from someone else: the terminal changes, the painter does not know.
  void Disturb(const std::string& bytes);
  // Everything sent so far, the terminal's own start included.
  [[nodiscard]] const std::string& Sent() const { return sent_; }
  [[nodiscard]] const VtermScreen& Screen() const { return screen_; }
  [[nodiscard]] const console::TermCaps& Caps() const { return caps_; }
  [[nodiscard]] const console::Palette& Palette() const { return palette_; }
  [[nodiscard]] bool Utf8() const { return encoding_ == Encoding::Utf8; }

  // The picture the screen should give, drawn cell by cell with plain sequences, and
  // where the cursor should be (nullopt: hidden).
  [[nodiscard]] std::string Reference(const ShownScreen& shown) const;
  // Empty when the screen shows what the shown screen should give; else what differs.
  [[nodiscard]] std::string Differences(const VtermScreen& screen, const ShownScreen& shown) const;

 private:
  std::string Collect();

  bool loaded_ = false;
  Encoding encoding_;
  int rows_;
  int columns_;
  int pipe_[2] = {-1, -1};
  console::TermCaps caps_{};
  console::Palette palette_;
  std::optional<console::OutputBuffer> out_;
  std::optional<console::Painter> painter_;
  VtermScreen screen_;
  std::string sent_;
  std::optional<console::Screen> last_;  // the screen painted last
};
