// The system's own file calls on Linux.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cstdio>  // renameat2
#include <ctime>

#include "app/id_file/file_acl.h"
#include "app/id_file/file_calls.h"

namespace file_calls {
namespace {

// open and fcntl take an argument of their own kind; these give them one signature.
int OpenAt(int dirFd, const char* path, int flags, mode_t mode) {
  return ::openat(dirFd, path, flags, mode);
}

int WaitReadable(int fd) {
  pollfd wanted{fd, POLLIN, 0};
  return ::poll(&wanted, 1, -1) < 0 ? -1 : 0;
}

// Never with O_EXCL, which would keep it from ever getting a name.
int OpenUnnamed(int dirFd, mode_t mode) {
  return ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// Through /proc, as open(2) shows; without /proc (some chroots) by the descriptor
// itself, which only a process allowed to search every folder may do.
int LinkUnnamed(int fd, int toDirFd, const char* to) {
  std::array<char, 32> path{};
  std::snprintf(path.data(), path.size(), "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, path.data(), toDirFd, to, AT_SYMLINK_FOLLOW) == 0) {
    return 0;
  }
  return errno != ENOENT ? -1 : ::linkat(fd, "", toDirFd, to, AT_EMPTY_PATH);
}

// By its own descriptor, so that the folder's descriptor keeps its offset; a folder
// that may be searched but not read cannot be listed.
int ListFolder(int dirFd, void (*visit)(const char* name, void* context), void* context) {
  int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return -1;
  }
  alignas(dirent64) std::array<char, 4096> entries{};
  ssize_t got = 0;
  while ((got = ::getdents64(fd, entries.data(), entries.size())) > 0) {
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries.data() + at);
      visit(entry->d_name, context);
      at += entry->d_reclen;
    }
  }
  const int error = got < 0 ? errno : 0;
  ::close(fd);
  errno = error;
  return error == 0 ? 0 : -1;
}

int RandomBytes(void* bytes, size_t count) {
  const ssize_t got = ::getrandom(bytes, count, 0);
  if (got >= 0 && got < static_cast<ssize_t>(count)) {
    errno = EIO;
  }
  return got == static_cast<ssize_t>(count) ? 0 : -1;
}

time_t Now() { return ::time(nullptr); }

// Reading the mask sets it; it is put back at once, and nothing else runs in between.
mode_t CreationMask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

constexpr Table System{OpenAt,      ::fstatat,   ::fstat,      ::read,         WaitReadable,
                       ::pread,     ::pwrite,    ::ftruncate,  ::fsync,        ::fchown,
                       ::fchmod,    ::renameat2, ::linkat,     ::unlinkat,     ::close,
                       OpenUnnamed, LinkUnnamed, ListFolder,   file_acl::Copy, file_acl::Inherit,
                       RandomBytes, Now,         CreationMask, ::geteuid};

}  // namespace

Table SystemCalls() { return System; }

const char* HeldFileName() { return nullptr; }

}  // namespace file_calls
