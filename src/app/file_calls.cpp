#include "app/file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace file_calls {
namespace {

// open and openat take their mode as a variadic argument; these give them one signature.
int OpenFile(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

int OpenFileAt(int dirFd, const char* path, int flags, mode_t mode) {
  return ::openat(dirFd, path, flags, mode);
}

}  // namespace

Table SystemCalls() {
  return Table{OpenFile,    OpenFileAt, ::write, ::fsync, ::close,
               std::rename, ::unlink,   ::fstat, ::fchmod};
}

Table Calls = SystemCalls();

}  // namespace file_calls
