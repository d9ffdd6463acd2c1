// Where the program's reports go, and in what charset.
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/reports/locale_charset.h"
#include "app/reports/standard_output.h"
#include "app/reports/status_report.h"

namespace locale_charset {

bool TakesUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

}  // namespace locale_charset

namespace status_report {

bool DescriptorOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

}  // namespace status_report

namespace standard_output {

// A copy closed: the close's report, and standard output stays open for a status line
// that --status-fd 1 sends there.
int CloseFailure() {
  const int copy = dup(STDOUT_FILENO);
  if (copy < 0) {
    return errno == EBADF ? EBADF : 0;
  }
  return close(copy) == 0 ? 0 : errno;
}

}  // namespace standard_output
