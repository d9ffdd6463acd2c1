#pragma once

#include "console/terminal.h"

namespace console {

// The terminal of the platform the program was built for; the build links exactly one
// backend, which also sets up what it needs to hear of a break or a hang-up. Gives
// nullptr and a one-line reason where there is no terminal that can be driven.
Terminal* OpenTerminal(const char*& problem);

}  // namespace console
