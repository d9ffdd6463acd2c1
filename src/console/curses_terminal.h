#pragma once

#include <optional>

#include "console/terminal.h"

namespace console {

// The terminal on standard input and output through ncursesw. Nothing is drawn until the
// console first shows its screen. Gives nullptr and a one-line reason when standard
// input or output is no terminal or ncurses cannot drive it.
Terminal* OpenCursesTerminal(const char*& problem);

// The key event of one result of wget_wch: status is its return value (OK for a
// character, KEY_CODE_YES for a function key), value what it stored. Nothing for keys
// the program does not know, for the NUL character and for characters that code page 437
// lacks. A resize is no key either.
std::optional<KeyEvent> MapCursesKey(int status, unsigned value);

// Teaches ncurses the key sequences of common terminals that TERM's description lacks.
void DefineCommonKeySequences();

}  // namespace console
