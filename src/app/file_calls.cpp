#include "app/file_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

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

// Constant, so that the table is ready before any code of another file runs.
constexpr Table System{OpenAt,   ::fstatat,  ::fstat,     LockWholeFile, ::getdents64,
                       ::pread,  ::pwrite,   ::ftruncate, ::fsync,       ::fchown,
                       ::fchmod, ::renameat, ::unlinkat,  ::close};

}  // namespace

Table SystemCalls() { return System; }

constinit Table Calls = System;

LockOutcome TryLock(int fd, short type) {
  if (Calls.lock(fd, type) == 0) {
    return LockOutcome::Taken;
  }
  return errno == EAGAIN || errno == EACCES ? LockOutcome::HeldElsewhere : LockOutcome::Unsupported;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int WriteWhole(int fd, const std::uint8_t* bytes, std::size_t count, std::size_t& written) {
  written = 0;
  while (written < count) {
    ssize_t got = Restarting([&] {
      return Calls.pwrite(fd, bytes + written, count - written, static_cast<off_t>(written));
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

int Sync(int fd) {
  return Restarting([&] { return Calls.fsync(fd); }) == 0 ? 0 : errno;
}

}  // namespace file_calls
