#pragma once

#include "app/file_calls.h"

namespace integrity {

// The file that holds the running code, opened for reading; -1 when it cannot be. That
// is /proc/self/exe, unless a loader started the program (ld.so pelu-id): then it is the
// file mapped where this code lies, as /proc/self/maps names it, and only if it is still
// the same file.
int OpenProgramFile(const file_calls::Calls& calls);

}  // namespace integrity
