#pragma once

#include <sys/types.h>

// The POSIX access control lists of the identification file, as the file call table
// hands them on. Where a platform has none, both do nothing.
namespace file_acl {

// The extended access ACL of from set on to, or to's own removed where from has none: a
// replacement keeps who may read it. 0, or -1 with errno.
int Copy(int fromFd, int toFd);

// The folder's default ACL set on fd as a create with that mode would apply it; fd -1
// only looks. 0, or -1 with errno: ENODATA where the folder has none, EOPNOTSUPP where
// its file system keeps no ACLs.
int Inherit(int dirFd, int fd, mode_t mode);

}  // namespace file_acl
