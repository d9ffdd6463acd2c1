#include "app/reports/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/id_file/dos_errors.h"
#include "app/reports/exit_codes.h"
#include "app/reports/messages.h"

namespace standard_output {

int Finish() {
  const bool failedBefore = std::ferror(stdout) != 0;
  errno = 0;
  if (std::fflush(stdout) != 0) {
    return errno != 0 ? errno : EIO;
  }
  if (failedBefore) {
    return EIO;  // an earlier write failed, and its errno is gone
  }
  return CloseFailure();
}

int Settle(status_report::Ending ending, int writeError) {
  const int error = writeError != 0 ? writeError : Finish();
  if (error == 0) {
    status_report::Note(ending);
    return exit_code::Done;
  }
  if (error != EPIPE) {
    messages::Report("standard output: cannot be written: %s", std::strerror(error));
  }
  status_report::Note(status_report::Ending::Failed, DosErrorFor(error));
  return exit_code::WriteError;
}

}  // namespace standard_output
