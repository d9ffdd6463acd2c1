#include "app/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace input_file {

int Open(const char* path, bool standardInput) {
  return standardInput ? STDIN_FILENO : open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

long Read(int fd, std::uint8_t* bytes, std::size_t length) {
  ssize_t got = read(fd, bytes, length);
  while (got < 0 && errno == EINTR) {
    got = read(fd, bytes, length);
  }
  return static_cast<long>(got);
}

void Close(int fd, bool standardInput) {
  if (!standardInput) {
    close(fd);
  }
}

}  // namespace input_file
