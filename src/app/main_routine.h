#pragma once

#include "app/id_file.h"
#include "console/byte_string.h"

// The program proper, after the console and the toolkit have started; ends the process.
[[noreturn]] void MainRoutine(const ByteString& firstParameter, IdFolder& folder);
