// Where the program's reports go, and in what charset.
#include <fcntl.h>
#include <langinfo.h>

#include <cstdio>
#include <cstring>

#include "app/reports/locale_charset.h"
#include "app/reports/status_report.h"
#include "app/reports/text_output.h"

namespace locale_charset {

bool TakesUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

}  // namespace locale_charset

namespace status_report {

bool DescriptorOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

}  // namespace status_report

namespace text_output {

bool Write(std::FILE* stream, const char* utf8, std::size_t length) {
  return std::fwrite(utf8, 1, length, stream) == length && std::fflush(stream) == 0;
}

}  // namespace text_output
