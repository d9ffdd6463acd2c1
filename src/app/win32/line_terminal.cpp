#include "app/plain/line_terminal.h"

// The Windows console can always draw the form, and --plain is refused there.
namespace line_terminal {

bool InputIsTerminal() { return false; }

LineTerminal* Open(const char*& problem) {
  problem = "Den Zeilenmodus (--plain) gibt es unter Windows nicht.";
  return nullptr;
}

}  // namespace line_terminal
