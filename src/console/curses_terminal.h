#pragma once

#include "console/terminal.h"

namespace console {

// The terminal on standard input and output through ncursesw. Nothing is drawn until the
// console first shows its screen. Gives nullptr and a one-line reason when standard
// input or output is no terminal or ncurses cannot drive it.
Terminal* OpenCursesTerminal(const char*& problem);

}  // namespace console
