#pragma once

#include <cstdint>

#include "app/form/id_text.h"
#include "console/byte_string.h"

// The terminal as lines of text, for the line mode: the user's modes stay as they are
// but for what reading a line needs, the terminal's own line editing included, and
// nothing goes out but text and line ends. Nobody deletes one through this interface.
class LineTerminal {
 public:
  LineTerminal(const LineTerminal&) = delete;
  LineTerminal& operator=(const LineTerminal&) = delete;

  enum class Ending : std::uint8_t {
    Line,     // a line was fed, without its line end
    Closed,   // the end of the terminal's input: Ctrl-D on an empty line, or a hang-up
    Signal,   // a signal that ends the program: PendingSignal gives it
    Resumed,  // stopped and continued: the question is to be asked again
  };
  // Feeds the characters of the next line to reader as UTF-8, whatever the locale.
  virtual Ending ReadLine(id_text::Reader& reader) = 0;
  // Code page 437 text in the locale's encoding, with the form's stand-ins where it has
  // no glyph; LineFeed ends a line.
  virtual void Write(const ByteString& text) = 0;
  // A typed character as itself where the locale can show it, else as U+XXXX.
  virtual void WriteCharacter(char32_t ch) = 0;
  // The terminal itself shows ^C where Ctrl-C is typed.
  [[nodiscard]] virtual bool EchoesBreak() const = 0;
  // The signal that ends the program, noted and not yet taken, or 0.
  [[nodiscard]] virtual int PendingSignal() const = 0;
  // Every flag changed goes back to what it was; any number of calls.
  virtual void Release() = 0;

 protected:
  LineTerminal() = default;
  ~LineTerminal() = default;
};

namespace line_terminal {

// Standard input is the controlling terminal: only then is the line mode taken without
// being asked for, so that a script that expected exit code 2 does not wait for input.
bool InputIsTerminal();

// The controlling terminal, set for reading lines; nullptr and a one-line reason where
// there is none. Made once.
LineTerminal* Open(const char*& problem);

}  // namespace line_terminal
