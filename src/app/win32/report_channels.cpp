// Where the program's reports go, and in what charset and language.
#include <io.h>
#include <windows.h>

#include "app/reports/locale_charset.h"
#include "app/reports/messages.h"
#include "app/reports/standard_output.h"
#include "app/reports/status_report.h"

namespace locale_charset {

// Standard error may be a log that no console decodes: UTF-8 only where the console says
// so.
bool TakesUtf8() { return GetConsoleOutputCP() == CP_UTF8; }

bool MessagesInGerman() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_GERMAN; }

}  // namespace locale_charset

namespace messages {

bool StandardErrorIsTheTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace messages

namespace status_report {

// A C runtime descriptor, as --status-fd names it on Windows too; whether it may be
// written the runtime does not tell.
bool DescriptorWritable(int fd) { return _get_osfhandle(fd) != -1; }

}  // namespace status_report

namespace standard_output {

// Windows reports a failed write at the write, not at the close.
int CloseFailure() { return 0; }

}  // namespace standard_output
