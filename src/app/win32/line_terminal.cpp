#include "app/plain/line_terminal.h"

#include "console/translatable.h"

// The Windows console can always draw the form, and --plain is refused there.
namespace line_terminal {

bool InputIsTerminal() { return false; }

LineTerminal* Open(const char*& problem) {
  problem = Translatable("There is no line mode (--plain) on Windows.");
  return nullptr;
}

}  // namespace line_terminal
