// ACLs as the kernel keeps them, in the extended attributes system.posix_acl_access and
// system.posix_acl_default, read and set by descriptor: the folder's default ACL is
// reached through the folder already open, never by its name again.
#include "app/id_file/file_acl.h"

#include <endian.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/xattr.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace file_acl {
namespace {

constexpr char AccessName[] = "system.posix_acl_access";
constexpr char DefaultName[] = "system.posix_acl_default";
// Some two thousand entries, more than any file system keeps for one file.
constexpr std::size_t AclSizeMax = 16384;
using AclBytes = std::array<unsigned char, AclSizeMax>;

bool NoAcl(int error) { return error == ENODATA || error == EOPNOTSUPP; }

// A folder opened for its path only takes no fgetxattr; its /proc name does.
ssize_t FolderDefault(int dirFd, AclBytes& acl) {
  ssize_t size = ::fgetxattr(dirFd, DefaultName, acl.data(), acl.size());
  if (size >= 0 || errno != EBADF) {
    return size;
  }
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", dirFd);
  return ::getxattr(path, DefaultName, acl.data(), acl.size());
}

posix_acl_xattr_entry EntryAt(const AclBytes& acl, std::size_t at) {
  posix_acl_xattr_entry entry{};
  std::memcpy(&entry, acl.data() + at, sizeof entry);
  return entry;
}

void LimitEntry(AclBytes& acl, std::size_t at, unsigned allowed) {
  posix_acl_xattr_entry entry = EntryAt(acl, at);
  entry.e_perm = htole16(static_cast<std::uint16_t>(le16toh(entry.e_perm) & allowed));
  std::memcpy(acl.data() + at, &entry, sizeof entry);
}

// As the kernel's create does: the owner, the others and the mask (or the owning group
// where there is no mask) keep no more than the create's mode grants them.
void MaskByMode(AclBytes& acl, std::size_t size, mode_t mode) {
  std::size_t group = 0;
  std::size_t mask = 0;
  for (std::size_t at = sizeof(posix_acl_xattr_header); at + sizeof(posix_acl_xattr_entry) <= size;
       at += sizeof(posix_acl_xattr_entry)) {
    switch (le16toh(EntryAt(acl, at).e_tag)) {
      case ACL_USER_OBJ:
        LimitEntry(acl, at, (mode >> 6) & 7);
        break;
      case ACL_OTHER:
        LimitEntry(acl, at, mode & 7);
        break;
      case ACL_GROUP_OBJ:
        group = at;
        break;
      case ACL_MASK:
        mask = at;
        break;
      default:
        break;
    }
  }
  if (mask != 0 || group != 0) {
    LimitEntry(acl, mask != 0 ? mask : group, (mode >> 3) & 7);
  }
}

}  // namespace

int Copy(int fromFd, int toFd) {
  AclBytes acl{};
  ssize_t size = ::fgetxattr(fromFd, AccessName, acl.data(), acl.size());
  if (size >= 0) {
    return ::fsetxattr(toFd, AccessName, acl.data(), static_cast<std::size_t>(size), 0);
  }
  if (!NoAcl(errno)) {
    return -1;
  }
  // The old file's mode says it all; what the folder's default ACL gave the new one goes.
  return ::fremovexattr(toFd, AccessName) == 0 || NoAcl(errno) ? 0 : -1;
}

int Inherit(int dirFd, int fd, mode_t mode) {
  AclBytes acl{};
  ssize_t size = FolderDefault(dirFd, acl);
  if (size < 0 || fd < 0) {
    return size < 0 ? -1 : 0;
  }
  MaskByMode(acl, static_cast<std::size_t>(size), mode);
  return ::fsetxattr(fd, AccessName, acl.data(), static_cast<std::size_t>(size), 0);
}

}  // namespace file_acl
