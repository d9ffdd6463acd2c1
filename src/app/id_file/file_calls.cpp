#include "app/id_file/file_calls.h"

namespace file_calls {

int Calls::WriteWhole(int fd, const std::uint8_t* bytes, std::size_t count,
                      std::size_t& written) const {
  written = 0;
  while (written < count) {
    ssize_t got = Restarting([&] {
      return table.pwrite(fd, bytes + written, count - written, static_cast<off_t>(written));
    });
    if (got < 0) {
      return errno;
    }
    if (got == 0) {
      return ENOSPC;  // the file takes no more
    }
    written += static_cast<std::size_t>(got);
  }
  return 0;
}

int Calls::Sync(int fd) const {
  return Restarting([&] { return table.fsync(fd); }) == 0 ? 0 : errno;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace file_calls
