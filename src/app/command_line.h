#pragma once

#include "console/byte_string.h"

// The first run of characters above the blank in the command line; the arguments are
// joined by blanks as a DOS command line would hold them.
ByteString FirstParameter(int argc, const char* const* argv);
