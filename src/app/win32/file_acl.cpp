// Windows keeps its own security on a file: ReplaceFileW carries the replaced file's
// over, and a new file takes the folder's inheritable entries as it is made. There are
// no POSIX ACLs to copy or inherit.
#include "app/id_file/file_acl.h"

#include <cerrno>

namespace file_acl {

int Copy(int /*fromFd*/, int /*toFd*/) { return 0; }

int Inherit(int /*dirFd*/, int /*fd*/, mode_t /*mode*/) {
  errno = EOPNOTSUPP;
  return -1;
}

}  // namespace file_acl
