// Where the program's reports go, and in what charset.
#include <io.h>
#include <windows.h>

#include "app/reports/locale_charset.h"
#include "app/reports/standard_output.h"
#include "app/reports/status_report.h"

namespace locale_charset {

// Standard error may be a log that no console decodes: UTF-8 only where the console says
// so.
bool TakesUtf8() { return GetConsoleOutputCP() == CP_UTF8; }

}  // namespace locale_charset

namespace status_report {

// A C runtime descriptor, as --status-fd names it on Windows too.
bool DescriptorOpen(int fd) { return _get_osfhandle(fd) != -1; }

}  // namespace status_report

namespace standard_output {

// Windows reports a failed write at the write, not at the close.
int CloseFailure() { return 0; }

}  // namespace standard_output
