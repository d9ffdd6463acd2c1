#include "app/file_calls.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>  // renameat2

namespace file_calls {
namespace {

// open and fcntl take an argument of their own kind; these give them one signature.
int OpenAt(int dirFd, const char* path, int flags, mode_t mode) {
  return ::openat(dirFd, path, flags, mode);
}

int LockWholeFile(int fd, short type) {
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;  // from 0, length 0: the whole file, however long it grows
  return ::fcntl(fd, F_OFD_SETLK, &whole);
}

int WaitReadable(int fd) {
  pollfd wanted{fd, POLLIN, 0};
  return ::poll(&wanted, 1, -1) < 0 ? -1 : 0;
}

// Reading the mask sets it; it is put back at once, and nothing else runs in between.
mode_t CreationMask() {
  mode_t mask = ::umask(077);
  ::umask(mask);
  return mask;
}

constexpr Table System{OpenAt,       ::fstatat,    ::fstat,     LockWholeFile, ::read,
                       WaitReadable, ::pread,      ::pwrite,    ::ftruncate,   ::fsync,
                       ::fchown,     ::fchmod,     ::renameat2, ::linkat,      ::unlinkat,
                       ::close,      CreationMask, ::geteuid};

}  // namespace

Table SystemCalls() { return System; }

LockOutcome Calls::TryLock(int fd, short type) const {
  if (Restarting([&] { return table.lock(fd, type); }) == 0) {
    return LockOutcome::Taken;
  }
  return errno == EAGAIN || errno == EACCES ? LockOutcome::HeldElsewhere : LockOutcome::Unsupported;
}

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
