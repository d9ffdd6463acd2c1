#pragma once

#include "console/terminal.h"

namespace console {

// The terminal on standard input and output, driven at terminfo's level. Nothing is
// drawn until the console first shows its screen. Gives nullptr and a one-line reason
// when standard input or output is no terminal or its type cannot be driven.
Terminal* OpenTerminalSession(const char*& problem);

}  // namespace console
