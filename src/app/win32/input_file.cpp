#include "app/input_file.h"

#include <fcntl.h>
#include <io.h>

#include <climits>

namespace input_file {

// Binary, so that the C runtime neither turns CR LF into LF nor ends at a Ctrl-Z.
int Open(const char* path, bool standardInput) {
  if (standardInput) {
    return _setmode(0, _O_BINARY) == -1 ? -1 : 0;
  }
  return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

long Read(int fd, std::uint8_t* bytes, std::size_t length) {
  return _read(fd, bytes, static_cast<unsigned>(length < INT_MAX ? length : INT_MAX));
}

void Close(int fd, bool standardInput) {
  if (!standardInput) {
    _close(fd);
  }
}

}  // namespace input_file
