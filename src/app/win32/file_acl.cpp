// Windows keeps its own security on a file. ReplaceFileW carries the replaced file's DACL
// and attributes over itself; for the moves that stand in where it cannot, the new file
// takes them before it gets the name: the old file's DACL, and its hidden, system and
// archive attributes. A file system without security (FAT) has no DACL to carry, and a
// DACL that may not be set is left to ReplaceFileW: neither fails the write. A new file
// takes the folder's inheritable entries as it is made; there are no POSIX ACLs to inherit.
#include "app/id_file/file_acl.h"

#include <aclapi.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>

namespace file_acl {
namespace {

constexpr DWORD CarriedAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

HANDLE HandleOf(int fd) {
  const intptr_t handle = _get_osfhandle(fd);
  return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr)
}

void CopyDacl(HANDLE from, HANDLE to) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(from, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  // Protected stays protected; otherwise the folder's inherited entries come anew.
  const SECURITY_INFORMATION what =
      DACL_SECURITY_INFORMATION |
      ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                          : UNPROTECTED_DACL_SECURITY_INFORMATION);
  SetSecurityInfo(to, SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
  LocalFree(descriptor);
}

}  // namespace

int Copy(int fromFd, int toFd) {
  HANDLE from = HandleOf(fromFd);
  HANDLE to = HandleOf(toFd);
  CopyDacl(from, to);
  FILE_BASIC_INFO old{};
  FILE_BASIC_INFO fresh{};
  if (GetFileInformationByHandleEx(from, FileBasicInfo, &old, sizeof old) == 0 ||
      GetFileInformationByHandleEx(to, FileBasicInfo, &fresh, sizeof fresh) == 0) {
    errno = EIO;
    return -1;
  }
  const DWORD carried = old.FileAttributes & CarriedAttributes;
  if ((fresh.FileAttributes & CarriedAttributes) == carried) {
    return 0;
  }
  fresh.FileAttributes = (fresh.FileAttributes & ~CarriedAttributes) | carried;
  if (fresh.FileAttributes == 0) {
    fresh.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  }
  if (SetFileInformationByHandle(to, FileBasicInfo, &fresh, sizeof fresh) == 0) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

int Inherit(int /*dirFd*/, int /*fd*/, mode_t /*mode*/) {
  errno = EOPNOTSUPP;
  return -1;
}

}  // namespace file_acl
