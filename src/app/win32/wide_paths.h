#pragma once

// The names the Windows file calls pass on: the file layer's UTF-8 names in UTF-16, each
// as a full path below its folder, in the form that Windows takes at any length. Only
// src/app/win32/system_calls.cpp includes it.
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <iterator>

#include "app/id_file/long_path.h"

namespace wide_paths {

// The longest path Windows takes, in UTF-16 units with its NUL.
inline constexpr DWORD PathCapacity = 32768;

// NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime hands the handle over as an integer
inline HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The drive each open folder was opened on: wine's GetFinalPathNameByHandleW fails on
// a path beyond MAX_PATH, and the folder's place on its volume (FileNameInfo) lacks it.
struct FolderDrive {
  int fd = -1;
  wchar_t drive[8]{};
};
inline FolderDrive folderDrives[4];

inline void NoteDrive(int fd, const wchar_t* name) {
  const std::size_t length = long_path::DriveLength(reinterpret_cast<const char16_t*>(name));
  for (FolderDrive& entry : folderDrives) {
    if (entry.fd < 0 && length > 0 && length < std::size(entry.drive)) {
      entry.fd = fd;
      std::wmemcpy(entry.drive, name, length);
      entry.drive[length] = L'\0';
      return;
    }
  }
}

inline void ForgetDrive(int fd) {
  for (FolderDrive& entry : folderDrives) {
    if (entry.fd == fd) {
      entry = FolderDrive{};
    }
  }
}

// The folder's path now, wherever it was moved: by its handle.
inline DWORD FolderPath(int dirFd, wchar_t* path) {
  HANDLE folder = HandleOf(dirFd);
  const DWORD length = GetFinalPathNameByHandleW(folder, path, PathCapacity, FILE_NAME_NORMALIZED);
  if (length != 0 && length < PathCapacity) {
    return length;
  }
  static union {
    FILE_NAME_INFO info;
    std::uint8_t bytes[sizeof(FILE_NAME_INFO) + PathCapacity * sizeof(WCHAR)];
  } place;
  for (const FolderDrive& entry : folderDrives) {
    if (entry.fd == dirFd &&
        GetFileInformationByHandleEx(folder, FileNameInfo, &place, sizeof place) != 0) {
      const int written = std::swprintf(path, PathCapacity, L"%ls%.*ls", entry.drive,
                                        static_cast<int>(place.info.FileNameLength / sizeof(WCHAR)),
                                        place.info.FileName);
      return written > 0 ? static_cast<DWORD>(written) : 0;
    }
  }
  return 0;
}

// The name, UTF-8 as every argument is, as a full path below its folder, in the form
// Windows takes at any length; false with the thread's last error set. Folder and name are joined
// only once the folder is absolute: GetFullPathNameW for the current one, GetFinalPathNameByHandleW
// for one opened.
inline bool FullName(int dirFd, const char* path, wchar_t* out) {
  wchar_t wide[PathCapacity];
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, PathCapacity) == 0) {
    return false;
  }
  const bool absolute = wide[0] == L'\\' || wide[0] == L'/' || (wide[0] != 0 && wide[1] == L':');
  wchar_t full[PathCapacity];
  if (dirFd == AT_FDCWD || absolute) {
    const DWORD length = GetFullPathNameW(wide, PathCapacity, full, nullptr);
    if (length == 0 || length >= PathCapacity) {
      SetLastError(length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
  } else {
    const DWORD length = FolderPath(dirFd, full);
    if (length == 0 || length >= PathCapacity) {
      SetLastError(length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
    std::swprintf(full + length, PathCapacity - length, L"\\%ls", wide);
  }
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  if (!long_path::ToLongForm(reinterpret_cast<const char16_t*>(full),
                             reinterpret_cast<char16_t*>(out), PathCapacity)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  return true;
}

}  // namespace wide_paths
