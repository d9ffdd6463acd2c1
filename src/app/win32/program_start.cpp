// The command line in UTF-16, so that no argument passes through the ANSI code page: a
// name of any script reaches the file calls, which take UTF-8 back to UTF-16.
#include <windows.h>

#include "app/program.h"

namespace {

// The longest command line Windows passes, in UTF-8 at most three bytes a unit.
constexpr int CommandLineUnits = 32768;
char argumentBytes[3 * CommandLineUnits];
char* arguments[CommandLineUnits / 2 + 1];

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the C runtime's entry point
extern "C" int wmain(int argc, wchar_t** argv) {
  int used = 0;
  int count = 0;
  for (; count < argc && count < CommandLineUnits / 2; ++count) {
    char* at = argumentBytes + used;
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, argv[count], -1, at,
                            static_cast<int>(sizeof argumentBytes) - used, nullptr, nullptr);
    if (length == 0) {
      break;
    }
    arguments[count] = at;
    used += length;
  }
  arguments[count] = nullptr;
  return RunProgram(count, arguments);
}
