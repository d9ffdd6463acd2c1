#include "app/integrity/program_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "app/integrity/image_layout.h"

namespace integrity {
namespace {

// Longer than any path GetModuleFileNameW gives without the \\?\ form.
constexpr DWORD PathCapacity = 32768;
wchar_t programPath[PathCapacity];

}  // namespace

// The file the running program was loaded from, as Windows names it.
int OpenProgramFile(const file_calls::Calls& /*calls*/) {
  const DWORD length = GetModuleFileNameW(nullptr, programPath, PathCapacity);
  if (length == 0 || length >= PathCapacity) {
    return -1;  // cut off: not the program's name
  }
  HANDLE file = CreateFileW(programPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
  }
  return fd;
}

LayoutReader ProgramFormat() { return ReadPeLayout; }

}  // namespace integrity
