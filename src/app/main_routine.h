#pragma once

#include "app/id_file.h"
#include "console/byte_string.h"

// The program proper, after the integrity check and after the console and the toolkit
// have started, on pelu.ID in folder; ends the process.
[[noreturn]] void MainRoutine(const ByteString& firstParameter, IdFolder& folder,
                              const IdLineSet& initialLines = IdLineSet{});
