#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/file_calls.h"
#include "app/stored_id.h"

namespace stored_id {

namespace {

using file_calls::Calls;
using file_calls::Restarting;

// A failed open or read, placed at the file's start.
Verdict Failed(Damage damage, int error) {
  Verdict verdict{};
  verdict.damage = damage;
  verdict.line = 1;
  verdict.column = 1;
  verdict.error = error;
  return verdict;
}

}  // namespace

Verdict Read(int dirFd) {
  const int fd = Restarting([&] {
    return Calls.openat(dirFd, IdFileName,
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  });
  if (fd < 0) {
    return Failed(errno == ENOENT ? Damage::Missing : Damage::Unreadable, errno);
  }
  struct stat status {};
  if (Calls.fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const Verdict verdict =
        S_ISREG(status.st_mode) ? Failed(Damage::Unreadable, errno) : Failed(Damage::NotRegular, 0);
    Calls.close(fd);
    return verdict;
  }
  // One byte more than a sound file holds tells a longer one.
  std::uint8_t bytes[IdFileSize + 1];
  int length = 0;
  while (length < static_cast<int>(sizeof bytes)) {
    const ssize_t got = Restarting([&] {
      return Calls.pread(fd, bytes + length, sizeof bytes - static_cast<std::size_t>(length),
                         length);
    });
    if (got < 0) {
      const int error = errno;
      Calls.close(fd);
      return Failed(Damage::Unreadable, error);
    }
    if (got == 0) {
      break;
    }
    length += static_cast<int>(got);
  }
  Calls.close(fd);
  return Check(bytes, length);
}

}  // namespace stored_id
