#pragma once

#include <cstdint>

#include "console/screen_buffer.h"

namespace console {

// Times of the clock that keys and resizes are read by.
using Millis = std::int64_t;

// One key press as the terminal delivers it, already in PC terms.
struct KeyEvent {
  enum class Kind : std::uint8_t {
    Character,    // code is the code page 437 byte
    Extended,     // code is the PC scan code of a key without a character
    Break,        // Ctrl-C
    Hangup,       // the terminal is gone
    Interrupted,  // a signal arrived while waiting
  };
  Kind kind;
  std::uint8_t code;
};

// What the console needs from the device that shows the screen and reads the keys.
// The terminfo backend is the real one; tests drive a scripted one.
// Nobody deletes a terminal through this interface, so its destructor is neither public
// nor virtual: a virtual one would pull in the C++ runtime's operator delete.
class Terminal {
 public:
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // At least 8 colours.
  [[nodiscard]] virtual bool HasColors() const = 0;
  // Brings the display up to date with the screen, of which only the changed rows differ
  // from the last show; the cursor is shown at the 1-based absolute place (column, row)
  // when that lies on the screen and hidden otherwise.
  virtual void Show(const Screen& screen, RowMarks changed, int cursorColumn, int cursorRow,
                    bool brightBackground) = 0;
  virtual void Beep() = 0;
  // Waits for the next key.
  virtual KeyEvent ReadKey() = 0;
  // True when a key has already been typed; takes nothing away.
  virtual bool KeyWaiting() = 0;
  // The signal that ends the program, noted and not yet taken, or 0. The note stays until
  // the process ends.
  [[nodiscard]] virtual int PendingSignal() const = 0;
  // Gives the terminal back as the user had it; any number of calls.
  virtual void Release() = 0;
  // After Release: code page 437 text for the user's own screen.
  virtual void WriteReleased(const std::uint8_t* text, int length) = 0;

 protected:
  Terminal() = default;
  ~Terminal() = default;
};

}  // namespace console
