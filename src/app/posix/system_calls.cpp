// The system's own file calls on Linux.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>  // renameat2

#include "app/id_file/file_calls.h"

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

}  // namespace file_calls
