#pragma once

#include <cstdint>

// --status-fd N: one line on descriptor N at the end of the run, for every way the run
// ends, as dpkg and apt give theirs. The exit code stays what it is; the line tells
// apart what one code covers (written or kept).
namespace status_report {

enum class Ending : std::uint8_t {
  None,      // nothing noted: the exit code decides
  Written,   // pelu.ID holds the new lines
  Kept,      // ABBRUCH: the old file stays
  Exists,    // --from without --overwrite, and the file is there
  Failed,    // "failed N": the write failed with DOS error N
  Invalid,   // "invalid FILE:LINE:COLUMN": --from, --check, --print or --edit input
  Valid,     // --check: the file is sound
  Printed,   // --print
  Answered,  // --help, --version
};

// How the line reaches its descriptor; the program's own writer is the signal path's,
// so that a signal and the program's end never both write one.
using Writer = void (*)(const char* line, int length);
void SetWriter(Writer writer);

// Descriptor N is open (fcntl F_GETFD).
bool DescriptorWritable(int fd);

// What the run's end means, for the line written at the end. Invalid takes the place
// as "FILE:LINE:COLUMN", the name quoted as the reports show it, so that it stays one line.
void Note(Ending ending, int number = 0);
void NoteInvalid(const char* file, int line, int column);

// The line for a run that ends with this exit code: the code's own word where the code
// says it all (no-terminal, damaged, usage, cancelled), else what was noted.
void WriteAtEnd(int exitCode);

}  // namespace status_report
