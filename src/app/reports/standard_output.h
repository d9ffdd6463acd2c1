#pragma once

#include "app/reports/status_report.h"

// What --help, --version and --print write on standard output, checked to the end: a
// write, the last flush or the close that fails makes the run a failed one.
namespace standard_output {

// The errno of the first failure of the writes so far, their last flush and the close
// of standard output; 0 when the output arrived.
int Finish();

// The exit code of a mode whose whole answer is on standard output: Done, with the
// ending noted, once the output arrived; else WriteError, with "failed N" noted and one
// line on standard error, but none where the reader is gone. writeError: the errno of a
// write that failed already, which the stream may no longer tell.
int Settle(status_report::Ending ending, int writeError = 0);

// The failure only the close reports (a network file system's write-back, say), without
// letting go of the descriptor itself; 0 when none.
int CloseFailure();

}  // namespace standard_output
