#include "app/program_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <climits>

namespace program_file {
namespace {

// Longer than any path GetModuleFileNameW gives without the \\?\ form.
constexpr DWORD PathCapacity = 32768;
wchar_t ownPath[PathCapacity];

}  // namespace

int OpenOwn() {
  DWORD length = GetModuleFileNameW(nullptr, ownPath, PathCapacity);
  if (length == 0 || length >= PathCapacity) {
    return -1;  // cut off: not the program's name
  }
  return _wopen(ownPath, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int Open(const char* path) { return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT); }

long ReadAt(int fd, std::uint8_t* bytes, std::size_t length, std::uint64_t offset) {
  if (_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) {
    return -1;
  }
  return _read(fd, bytes, static_cast<unsigned>(length < INT_MAX ? length : INT_MAX));
}

void Close(int fd) { _close(fd); }

}  // namespace program_file
