// The file layer's calls on Windows, behind the same table as Linux's. Descriptors are C
// runtime descriptors over Win32 handles. A new file is made with CREATE_NEW and shares
// no writes; no name is followed through a link or junction
// (FILE_FLAG_OPEN_REPARSE_POINT); a rename without replacing is MoveFileExW without
// MOVEFILE_REPLACE_EXISTING, one that replaces a file is ReplaceFileW, which keeps the
// old file's security and attributes as owner and mode are kept on Linux.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>

#include "app/id_file/file_acl.h"
#include "app/id_file/file_calls.h"
#include "app/id_file/open_refusal.h"

namespace file_calls {
namespace {

constexpr DWORD PathCapacity = 32768;

struct ErrorName {
  DWORD systemError;
  int errorNumber;
};

// Windows' error codes as the errno numbers the DOS table (app/dos_errors.cpp) takes.
constexpr ErrorName ErrorNames[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EBUSY},  // another program has the file open
    {ERROR_LOCK_VIOLATION, EBUSY},
    {ERROR_UNABLE_TO_REMOVE_REPLACED, EBUSY},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT, EBUSY},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_NOT_READY, ENXIO},
    {ERROR_DEVICE_NOT_CONNECTED, ENODEV},
    {ERROR_NOT_SUPPORTED, EOPNOTSUPP},
    {ERROR_INVALID_FUNCTION, EOPNOTSUPP},
    {ERROR_CALL_NOT_IMPLEMENTED, ENOSYS},
    {ERROR_WRITE_FAULT, EIO},
    {ERROR_READ_FAULT, EIO},
    {ERROR_GEN_FAILURE, EIO},
};

// -1, with errno for the thread's last Windows error.
int Failed() {
  const DWORD error = GetLastError();
  errno = EIO;
  for (const ErrorName& name : ErrorNames) {
    if (name.systemError == error) {
      errno = name.errorNumber;
    }
  }
  return -1;
}

int FailedWith(int errorNumber) {
  errno = errorNumber;
  return -1;
}

// NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime hands the handle over as an integer
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The folder's full path and the name below it; the current folder named with its dot:
// wine's ReplaceFileW fails on a bare name.
bool FullName(int dirFd, const char* path, wchar_t* out) {
  wchar_t wide[PathCapacity];
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, PathCapacity) == 0) {
    errno = ENAMETOOLONG;
    return false;
  }
  const bool absolute = wide[0] == L'\\' || wide[0] == L'/' || (wide[0] != 0 && wide[1] == L':');
  if (dirFd == AT_FDCWD || absolute) {
    std::swprintf(out, PathCapacity, absolute ? L"%ls" : L".\\%ls", wide);
    return true;
  }
  wchar_t folder[PathCapacity];
  const DWORD length =
      GetFinalPathNameByHandleW(HandleOf(dirFd), folder, PathCapacity, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= PathCapacity) {
    Failed();
    return false;
  }
  std::swprintf(out, PathCapacity, L"%ls\\%ls", folder, wide);
  return true;
}

int OpenAt(int dirFd, const char* path, int flags, mode_t mode) {
  wchar_t name[PathCapacity];
  if (!FullName(dirFd, path, name)) {
    return -1;
  }
  const int access = flags & (O_RDONLY | O_WRONLY | O_RDWR);
  const bool folder = (flags & O_DIRECTORY) != 0;
  DWORD wanted = access == O_RDONLY   ? GENERIC_READ
                 : access == O_WRONLY ? GENERIC_WRITE
                                      : GENERIC_READ | GENERIC_WRITE;
  if ((flags & O_PATH) != 0) {
    wanted = FILE_READ_ATTRIBUTES;
  }
  const bool create = (flags & O_CREAT) != 0;
  // Nobody else writes a new file; ReplaceFileW reads it and renames it while it is open.
  const DWORD sharing = create ? FILE_SHARE_READ | FILE_SHARE_DELETE
                               : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const DWORD disposition = create && (flags & O_EXCL) != 0 ? CREATE_NEW
                            : create                        ? OPEN_ALWAYS
                                                            : OPEN_EXISTING;
  DWORD attributes =
      (mode & S_IWUSR) == 0 && create ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  attributes |= FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : 0);
  HANDLE handle = CreateFileW(name, wanted, sharing, nullptr, disposition, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return Failed();
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) == 0) {
    CloseHandle(handle);
    return Failed();
  }
  const int refused = RefusedOpen(
      flags, OpenedKind{(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
  if (refused != 0) {
    CloseHandle(handle);
    return FailedWith(refused);
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return FailedWith(EMFILE);
  }
  return fd;
}

// The volume and the file's index stand for device and inode; the index is folded into
// the fields the C runtime's stat has.
void Describe(const BY_HANDLE_FILE_INFORMATION& information, struct stat& status) {
  status = {};
  const DWORD attributes = information.dwFileAttributes;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    status.st_mode = S_IFLNK | 0777;
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    status.st_mode = S_IFDIR | 0755;
  } else {
    status.st_mode = S_IFREG | ((attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666);
  }
  status.st_dev = information.dwVolumeSerialNumber ^ information.nFileIndexHigh;
  status.st_ino = static_cast<decltype(status.st_ino)>(information.nFileIndexLow);
  status.st_rdev = information.nFileIndexLow;
  status.st_nlink = static_cast<decltype(status.st_nlink)>(information.nNumberOfLinks);
  status.st_size = static_cast<decltype(status.st_size)>(information.nFileSizeLow);
}

int FStat(int fd, struct stat* status) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(HandleOf(fd), &information) == 0) {
    return Failed();
  }
  Describe(information, *status);
  return 0;
}

int FStatAt(int dirFd, const char* path, struct stat* status, int /*flags*/) {
  wchar_t name[PathCapacity];
  if (!FullName(dirFd, path, name)) {
    return -1;
  }
  HANDLE handle = CreateFileW(
      name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return Failed();
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const BOOL read = GetFileInformationByHandle(handle, &information);
  CloseHandle(handle);
  if (read == 0) {
    return Failed();
  }
  Describe(information, *status);
  return 0;
}

ssize_t Read(int fd, void* bytes, size_t count) {
  return _read(fd, bytes, static_cast<unsigned>(count > 0x7FFFFFFF ? 0x7FFFFFFF : count));
}

int WaitReadable(int /*fd*/) { return 0; }

OVERLAPPED At(off_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = 0;
  return at;
}

ssize_t PRead(int fd, void* bytes, size_t count, off_t offset) {
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  if (ReadFile(HandleOf(fd), bytes, static_cast<DWORD>(count), &got, &at) == 0) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : Failed();
  }
  return static_cast<ssize_t>(got);
}

ssize_t PWrite(int fd, const void* bytes, size_t count, off_t offset) {
  OVERLAPPED at = At(offset);
  DWORD written = 0;
  if (WriteFile(HandleOf(fd), bytes, static_cast<DWORD>(count), &written, &at) == 0) {
    return Failed();
  }
  return static_cast<ssize_t>(written);
}

int FTruncate(int fd, off_t length) {
  LARGE_INTEGER end{};
  end.QuadPart = length;
  HANDLE handle = HandleOf(fd);
  return SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(handle) != 0
             ? 0
             : Failed();
}

// A folder's entries reach the disk with the files' own flushes.
int FSync(int fd) {
  HANDLE handle = HandleOf(fd);
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) != 0 &&
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return 0;
  }
  return FlushFileBuffers(handle) != 0 ? 0 : Failed();
}

// Files have no owner and group to set: ReplaceFileW keeps the replaced file's security.
int FChown(int /*fd*/, uid_t /*owner*/, gid_t /*group*/) { return 0; }

// Only the write bits mean something: read-only or not.
int FChmod(int fd, mode_t mode) {
  FILE_BASIC_INFO basic{};
  HANDLE handle = HandleOf(fd);
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) == 0) {
    return Failed();
  }
  const DWORD readOnly = (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? FILE_ATTRIBUTE_READONLY : 0;
  basic.FileAttributes = (basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY) | readOnly;
  if (basic.FileAttributes == 0) {
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  }
  return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != 0 ? 0
                                                                                      : Failed();
}

// A file that is still open (the file layer holds the old one until the new one has its
// name) cannot be renamed over; it can be renamed itself, since it shares deletion. So
// it steps aside, the new file takes the name, and the old one is removed once closed. A
// crash between the two steps leaves the old content beside, under the name with ".old".
int ReplaceHeld(const wchar_t* source, const wchar_t* target) {
  wchar_t aside[PathCapacity];
  std::swprintf(aside, PathCapacity, L"%ls.old", target);
  if (MoveFileExW(target, aside, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    return Failed();
  }
  if (MoveFileExW(source, target, MOVEFILE_WRITE_THROUGH) == 0) {
    const int failed = Failed();
    const int error = errno;
    MoveFileExW(aside, target, MOVEFILE_WRITE_THROUGH);
    errno = error;
    return failed;
  }
  DeleteFileW(aside);
  return 0;
}

// ReplaceFileW's failures that leave both files as they were.
bool ReplacedNothing(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}

int RenameAt(int fromDirFd, const char* from, int toDirFd, const char* to, unsigned flags) {
  wchar_t source[PathCapacity];
  wchar_t target[PathCapacity];
  if (!FullName(fromDirFd, from, source) || !FullName(toDirFd, to, target)) {
    return -1;
  }
  if ((flags & RENAME_NOREPLACE) != 0) {
    return MoveFileExW(source, target, MOVEFILE_WRITE_THROUGH) != 0 ? 0 : Failed();
  }
  const DWORD attributes = GetFileAttributesW(target);
  const bool file = attributes != INVALID_FILE_ATTRIBUTES &&
                    (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  if (file && ReplaceFileW(target, source, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                           nullptr) != 0) {
    return 0;
  }
  // The file layer renames the new file while it still holds it, which ReplaceFileW may
  // refuse (wine's always does), changing nothing: then the move replaces it, and the mode the file
  // layer gave the new file stands for the old one's. A link of that name is replaced itself, never
  // what it points to.
  if (file && !ReplacedNothing(GetLastError())) {
    return Failed();
  }
  if (MoveFileExW(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
    return 0;
  }
  return file && GetLastError() == ERROR_ACCESS_DENIED ? ReplaceHeld(source, target) : Failed();
}

int LinkAt(int fromDirFd, const char* from, int toDirFd, const char* to, int /*flags*/) {
  wchar_t source[PathCapacity];
  wchar_t target[PathCapacity];
  if (!FullName(fromDirFd, from, source) || !FullName(toDirFd, to, target)) {
    return -1;
  }
  return CreateHardLinkW(target, source, nullptr) != 0 ? 0 : Failed();
}

int UnlinkAt(int dirFd, const char* path, int /*flags*/) {
  wchar_t name[PathCapacity];
  if (!FullName(dirFd, path, name)) {
    return -1;
  }
  return DeleteFileW(name) != 0 ? 0 : Failed();
}

int Close(int fd) { return _close(fd); }

// No file without a name: the file layer makes a named one.
int OpenUnnamed(int /*dirFd*/, mode_t /*mode*/) { return FailedWith(EOPNOTSUPP); }

int LinkUnnamed(int /*fd*/, int /*toDirFd*/, const char* /*to*/) { return FailedWith(ENOSYS); }

// Not listed yet, so nothing is swept: a killed run's file stays beside, blocking nothing.
int ListFolder(int /*dirFd*/, void (* /*visit*/)(const char*, void*), void* /*context*/) {
  return FailedWith(ENOSYS);
}

int RandomBytes(void* bytes, size_t count) {
  auto* out = static_cast<unsigned char*>(bytes);
  for (size_t at = 0; at < count; ++at) {
    unsigned int value = 0;
    if (rand_s(&value) != 0) {
      return FailedWith(EIO);
    }
    out[at] = static_cast<unsigned char>(value);
  }
  return 0;
}

time_t Now() { return std::time(nullptr); }

mode_t CreationMask() { return 022; }

// Nobody is root: a read-only file stays read-only.
uid_t EffectiveUser() { return 1; }

constexpr Table System{OpenAt,      FStatAt,     FStat,        Read,           WaitReadable,
                       PRead,       PWrite,      FTruncate,    FSync,          FChown,
                       FChmod,      RenameAt,    LinkAt,       UnlinkAt,       Close,
                       OpenUnnamed, LinkUnnamed, ListFolder,   file_acl::Copy, file_acl::Inherit,
                       RandomBytes, Now,         CreationMask, EffectiveUser};

}  // namespace

Table SystemCalls() { return System; }

}  // namespace file_calls
