// Where the program's reports go, and in what charset and language.
#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/reports/locale_charset.h"
#include "app/reports/messages.h"
#include "app/reports/standard_output.h"
#include "app/reports/status_report.h"
#include "app/reports/text_output.h"

namespace locale_charset {

void TakeUsersLocale() {
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
}

bool TakesUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

bool MessagesInGerman() {
  return messages::ChoosesGerman(std::setlocale(LC_MESSAGES, nullptr), std::getenv("LANGUAGE"));
}

}  // namespace locale_charset

namespace messages {

// tcgetsid answers only for the caller's controlling terminal.
bool StandardErrorIsTheTerminal() { return tcgetsid(STDERR_FILENO) != -1; }

}  // namespace messages

namespace status_report {

// Open for writing: a descriptor opened read-only would lose the line without a word.
bool DescriptorWritable(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

}  // namespace status_report

namespace text_output {

bool Write(std::FILE* stream, const char* utf8, std::size_t length) {
  return std::fwrite(utf8, 1, length, stream) == length && std::fflush(stream) == 0;
}

}  // namespace text_output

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
