#pragma once

#include <sys/stat.h>
#include <sys/types.h>

// The file calls the identification file goes through. Tests put their own functions in
// to make one call fail; the program never changes the table.
namespace file_calls {

struct Table {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*openat)(int dirFd, const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* bytes, size_t count);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*fstat)(int fd, struct stat* status);
  int (*fchmod)(int fd, mode_t mode);
};

// The system's own calls.
Table SystemCalls();

extern Table Calls;

}  // namespace file_calls
