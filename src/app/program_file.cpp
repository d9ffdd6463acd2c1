#include "app/program_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace program_file {

int OpenOwn() { return Open("/proc/self/exe"); }

int Open(const char* path) { return open(path, O_RDONLY | O_CLOEXEC); }

long ReadAt(int fd, std::uint8_t* bytes, std::size_t length, std::uint64_t offset) {
  ssize_t got = pread(fd, bytes, length, static_cast<off_t>(offset));
  while (got < 0 && errno == EINTR) {
    got = pread(fd, bytes, length, static_cast<off_t>(offset));
  }
  return static_cast<long>(got);
}

void Close(int fd) { close(fd); }

}  // namespace program_file
