#include "app/id_file/file_calls.h"

// Alone in its file, so that a test build of the program can link its own in its place.
file_calls::Table file_calls::ProgramCalls() { return SystemCalls(); }
