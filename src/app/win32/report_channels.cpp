// Where the program's reports go, and in what charset and language.
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <clocale>
#include <cstdio>

#include "app/reports/locale_charset.h"
#include "app/reports/messages.h"
#include "app/reports/standard_output.h"
#include "app/reports/status_report.h"
#include "app/reports/text_output.h"

namespace {

// More than any of the program's texts: a report line, the four lines of --print.
constexpr int WideCapacity = 4096;

// The C runtime hands the handle over as an integer.
HANDLE HandleOf(std::FILE* stream) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr)
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

namespace locale_charset {

// The C runtime has no messages category; the language is the user's interface language.
void TakeUsersLocale() { std::setlocale(LC_CTYPE, ""); }

// A console shows every character, written wide; a log that no console decodes takes
// UTF-8 only where the console says so.
bool TakesUtf8() { return IsConsole(HandleOf(stderr)) || GetConsoleOutputCP() == CP_UTF8; }

bool MessagesInGerman() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_GERMAN; }

}  // namespace locale_charset

namespace messages {

bool StandardErrorIsTheTerminal() { return IsConsole(HandleOf(stderr)); }

}  // namespace messages

namespace status_report {

// A C runtime descriptor, as --status-fd names it on Windows too; whether it may be
// written the runtime does not tell.
bool DescriptorWritable(int fd) { return _get_osfhandle(fd) != -1; }

}  // namespace status_report

namespace text_output {

bool Write(std::FILE* stream, const char* utf8, std::size_t length) {
  HANDLE handle = HandleOf(stream);
  static wchar_t wide[WideCapacity];
  const int units =
      IsConsole(handle) && length < WideCapacity
          ? MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(length), wide, WideCapacity)
          : 0;
  if (units == 0 || std::fflush(stream) != 0) {
    return std::fwrite(utf8, 1, length, stream) == length && std::fflush(stream) == 0;
  }
  DWORD written = 0;
  if (WriteConsoleW(handle, wide, static_cast<DWORD>(units), &written, nullptr) == 0) {
    errno = EIO;  // the console refused it, and the stream knows nothing of that
    return false;
  }
  return true;
}

}  // namespace text_output

namespace standard_output {

// Windows reports a failed write at the write, not at the close.
int CloseFailure() { return 0; }

}  // namespace standard_output
