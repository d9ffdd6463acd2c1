#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

// The file calls the identification file goes through. Tests put their own functions in
// to make one call fail; the program never changes the table.
namespace file_calls {

struct Table {
  int (*openat)(int dirFd, const char* path, int flags, mode_t mode);
  int (*fstatat)(int dirFd, const char* path, struct stat* status, int flags);
  int (*fstat)(int fd, struct stat* status);
  // A lock of the open file description on the whole file, F_RDLCK or F_WRLCK; never waits.
  int (*lock)(int fd, short type);
  ssize_t (*getdents)(int dirFd, void* entries, size_t size);
  ssize_t (*pread)(int fd, void* bytes, size_t count, off_t offset);
  ssize_t (*pwrite)(int fd, const void* bytes, size_t count, off_t offset);
  int (*ftruncate)(int fd, off_t length);
  int (*fsync)(int fd);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fchmod)(int fd, mode_t mode);
  int (*renameat)(int fromDirFd, const char* from, int toDirFd, const char* to);
  int (*unlinkat)(int dirFd, const char* path, int flags);
  int (*close)(int fd);
};

// The system's own calls.
Table SystemCalls();

extern Table Calls;

// No SA_RESTART for the program's signals, so a call may come back early.
template <typename Call>
auto Restarting(Call call) {
  auto result = call();
  while (result == -1 && errno == EINTR) {
    result = call();
  }
  return result;
}

enum class LockOutcome { Taken, HeldElsewhere, Unsupported };
LockOutcome TryLock(int fd, short type);

// The same file, not just the same name.
bool SameFile(const struct stat& a, const struct stat& b);

// These give the errno of the failure, 0 when none.
// From offset 0, short writes retried; written counts the bytes that reached the file.
int WriteWhole(int fd, const std::uint8_t* bytes, std::size_t count, std::size_t& written);
int Sync(int fd);

}  // namespace file_calls
