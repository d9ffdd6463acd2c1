#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/run_modes.h"

namespace run_modes {
namespace {

constexpr DWORD PathCapacity = 32768;
wchar_t widePath[PathCapacity];
wchar_t finalPath[PathCapacity];

// The reports name the folder's failures with errno's words, as on Linux.
int ErrnoFor(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    default:
      return EIO;
  }
}

// The folder opened once, never through a link or junction; its final path becomes the
// current folder, where the Windows file calls take their names. The handle stays open
// for the run and shares no deletion: nobody renames or removes the folder meanwhile.
int EnterFolder(const char* directory) {
  if (MultiByteToWideChar(CP_ACP, 0, directory, -1, widePath, PathCapacity) == 0) {
    return ENAMETOOLONG;
  }
  HANDLE handle = CreateFileW(widePath, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return ErrnoFor(GetLastError());
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) == 0) {
    return ErrnoFor(GetLastError());
  }
  const DWORD attributes = information.dwFileAttributes;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return ENOTDIR;
  }
  const DWORD length =
      GetFinalPathNameByHandleW(handle, finalPath, PathCapacity, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= PathCapacity) {
    return ErrnoFor(GetLastError());
  }
  return SetCurrentDirectoryW(finalPath) != 0 ? 0 : ErrnoFor(GetLastError());
}

}  // namespace

// The descriptor is not used on Windows: the folder is the current one.
void OpenFolder(const CommandLine& commandLine, Folder& folder) {
  folder.fd = -1;
  folder.opened = true;
  folder.error = 0;
  std::snprintf(folder.name, sizeof folder.name, "%s", IdFileName);
  const char* directory = commandLine.directory;
  if (directory == nullptr) {
    return;
  }
  const std::size_t length = std::strlen(directory);
  const bool separated =
      length > 0 && (directory[length - 1] == '/' || directory[length - 1] == '\\');
  std::snprintf(folder.name, sizeof folder.name, "%s%s%s", directory, separated ? "" : "\\",
                IdFileName);
  folder.error = EnterFolder(directory);
  folder.opened = folder.error == 0;
}

}  // namespace run_modes
