// The file layer's calls on Windows, behind the same table as Linux's. Descriptors are C
// runtime descriptors over Win32 handles. A new file is made with CREATE_NEW and shares
// no writes; no name is followed through a link or junction
// (FILE_FLAG_OPEN_REPARSE_POINT). The new file's way to its name (new_files.h): a rename
// without replacing by its handle, one that replaces a file by ReplaceFileW, which keeps
// the old file's security and attributes as owner and mode are kept on Linux. Calls that
// another program's short hold refuses are tried again (hold_waits.h).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>

#include "app/id_file/file_acl.h"
#include "app/id_file/file_calls.h"
#include "app/id_file/open_refusal.h"
#include "app/win32/hold_waits.h"
#include "app/win32/new_files.h"
#include "app/win32/system_errors.h"
#include "app/win32/wide_paths.h"

namespace file_calls {
namespace {

using hold_waits::Retrying;
using system_errors::Failed;
using system_errors::FailedWith;
using wide_paths::FullName;
using wide_paths::HandleOf;
using wide_paths::PathCapacity;

// The one user that Windows' files have here.
constexpr uid_t EveryonesUser = 1;

int OpenAt(int dirFd, const char* path, int flags, mode_t mode) {
  wchar_t name[PathCapacity];
  if (!FullName(dirFd, path, name)) {
    return Failed();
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
  // A file made new is the file layer's temporary: it is marked for deletion, renamed by
  // its handle, and takes the old file's DACL where the maker may set it (its owner may).
  const bool made = create && (flags & O_EXCL) != 0;
  if (made) {
    wanted |= DELETE | WRITE_DAC;
  }
  // Nobody else writes a new file; it shares deletion, so that it can be renamed.
  const DWORD sharing = create ? FILE_SHARE_READ | FILE_SHARE_DELETE
                               : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const DWORD disposition = create && (flags & O_EXCL) != 0 ? CREATE_NEW
                            : create                        ? OPEN_ALWAYS
                                                            : OPEN_EXISTING;
  DWORD attributes =
      (mode & S_IWUSR) == 0 && create ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  attributes |= FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : 0);
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (!Retrying(
          [&] {
            handle = CreateFileW(name, wanted, sharing, nullptr, disposition, attributes, nullptr);
            if (handle == INVALID_HANDLE_VALUE && made && GetLastError() == ERROR_ACCESS_DENIED) {
              handle = CreateFileW(name, wanted & ~WRITE_DAC, sharing, nullptr, disposition,
                                   attributes, nullptr);
            }
            return handle != INVALID_HANDLE_VALUE;
          },
          name)) {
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
  if (folder) {
    wide_paths::NoteDrive(fd, name);
  }
  if (made) {
    new_files::MarkForDeletion(handle, true);
    new_files::Note(fd, dirFd, path);
  }
  return fd;
}

// Windows' file times count 100 ns from 1601.
time_t UnixTime(const FILETIME& time) {
  constexpr std::uint64_t TicksPerSecond = 10000000;
  constexpr std::uint64_t TicksTo1970 = 116444736000000000;
  const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32U) | time.dwLowDateTime;
  return static_cast<time_t>((ticks - TicksTo1970) / TicksPerSecond);
}

// The volume and the file's index stand for device and inode; the index is folded into
// the fields the C runtime's stat has. Every file counts as the running user's: whether
// it may be replaced or removed is its security's to say, when the call is made. The last
// write stands for the last change.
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
  status.st_uid = EveryonesUser;
  status.st_mtime = UnixTime(information.ftLastWriteTime);
  status.st_ctime = status.st_mtime;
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
    return Failed();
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

int RenameAt(int fromDirFd, const char* from, int toDirFd, const char* to, unsigned flags) {
  wchar_t source[PathCapacity];
  wchar_t target[PathCapacity];
  if (!FullName(fromDirFd, from, source) || !FullName(toDirFd, to, target)) {
    return Failed();
  }
  const int made = new_files::Find(fromDirFd, from);
  HANDLE madeFile = made >= 0 ? HandleOf(made) : INVALID_HANDLE_VALUE;
  if ((flags & RENAME_NOREPLACE) != 0) {
    // Marked again between the tries, so that a kill while another program holds it
    // leaves nothing.
    const bool renamed =
        made >= 0
            ? Retrying([&] { return new_files::RenameMarked(madeFile, target); }, source, target)
            : Retrying([&] { return MoveFileExW(source, target, MOVEFILE_WRITE_THROUGH) != 0; },
                       source, target);
    return renamed ? 0 : Failed();
  }
  // ReplaceFileW takes no replacement that is still open: a kill from here on leaves the
  // new file beside, unmarked, for the sweep of leftovers.
  if (made >= 0) {
    new_files::MarkForDeletion(madeFile, false);
    new_files::LetGo(made);
  }
  return new_files::ReplaceFile(toDirFd, source, target);
}

int LinkAt(int fromDirFd, const char* from, int toDirFd, const char* to, int /*flags*/) {
  wchar_t source[PathCapacity];
  wchar_t target[PathCapacity];
  if (!FullName(fromDirFd, from, source) || !FullName(toDirFd, to, target)) {
    return Failed();
  }
  return CreateHardLinkW(target, source, nullptr) != 0 ? 0 : Failed();
}

// Removed only where nobody holds the file: a leftover that a scanner or another run
// still has open stays. The name goes when the handle closes.
int UnlinkAt(int dirFd, const char* path, int /*flags*/) {
  wchar_t name[PathCapacity];
  if (!FullName(dirFd, path, name)) {
    return Failed();
  }
  HANDLE file =
      CreateFileW(name, DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return Failed();
  }
  const bool marked = new_files::MarkForDeletion(file, true);
  const int failed = marked ? 0 : Failed();
  CloseHandle(file);
  return failed;
}

int Close(int fd) {
  wide_paths::ForgetDrive(fd);
  new_files::Forget(fd);
  return _close(fd);
}

// No file without a name: the file layer makes a named one.
int OpenUnnamed(int /*dirFd*/, mode_t /*mode*/) { return FailedWith(EOPNOTSUPP); }

int LinkUnnamed(int /*fd*/, int /*toDirFd*/, const char* /*to*/) { return FailedWith(ENOSYS); }

int ListFolder(int dirFd, void (*visit)(const char*, void*), void* context) {
  wchar_t pattern[PathCapacity];
  if (!FullName(dirFd, "*", pattern)) {
    return Failed();
  }
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW(pattern, &entry);
  if (find == INVALID_HANDLE_VALUE) {
    return Failed();
  }
  do {
    char name[MAX_PATH * 3];
    if (WideCharToMultiByte(CP_UTF8, 0, entry.cFileName, -1, name, sizeof name, nullptr, nullptr) !=
        0) {
      visit(name, context);
    }
  } while (FindNextFileW(find, &entry) != 0);
  FindClose(find);
  return 0;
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
uid_t EffectiveUser() { return EveryonesUser; }

constexpr Table System{OpenAt,      FStatAt,     FStat,        Read,           WaitReadable,
                       PRead,       PWrite,      FTruncate,    FSync,          FChown,
                       FChmod,      RenameAt,    LinkAt,       UnlinkAt,       Close,
                       OpenUnnamed, LinkUnnamed, ListFolder,   file_acl::Copy, file_acl::Inherit,
                       RandomBytes, Now,         CreationMask, EffectiveUser};

}  // namespace

Table SystemCalls() { return System; }

const char* HeldFileName() {
  return hold_waits::heldName[0] != '\0' ? hold_waits::heldName : nullptr;
}

}  // namespace file_calls
