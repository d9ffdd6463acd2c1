#pragma once

#include "app/id_file/file_calls.h"

namespace integrity {

// The file that holds the running code, opened for reading; -1 when it cannot be. That
// is /proc/self/exe, unless the loader was started as the program (ld.so pelu-id): the
// kernel then loaded no interpreter, and it is OpenMappedProgramFile's.
int OpenProgramFile(const file_calls::Calls& calls);
// The file mapped where this code lies, as /proc/self/maps names it, and only if it is
// still the same file; /proc/self/exe where that is it.
int OpenMappedProgramFile(const file_calls::Calls& calls);

}  // namespace integrity
