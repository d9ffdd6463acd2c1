#include <windows.h>

#include <cerrno>

#include "app/stored_id.h"

namespace stored_id {
namespace {

constexpr wchar_t FileName[] = L".\\pelu.ID";

// A failed open or read, placed at the file's start, with errno's number for the report.
Verdict Failed(Damage damage, DWORD error) {
  Verdict verdict{};
  verdict.damage = damage;
  verdict.line = 1;
  verdict.column = 1;
  verdict.error = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND     ? ENOENT
                  : error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? EACCES
                                                                                     : EIO;
  return verdict;
}

}  // namespace

// The folder is the current one on Windows. Never through a link: a reparse point is no
// regular file.
Verdict Read(int /*dirFd*/) {
  HANDLE file = CreateFileW(FileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return Failed(error == ERROR_FILE_NOT_FOUND ? Damage::Missing : Damage::Unreadable, error);
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(file, &information) == 0) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    return Failed(Damage::Unreadable, error);
  }
  if ((information.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    CloseHandle(file);
    return Failed(Damage::NotRegular, ERROR_SUCCESS);
  }
  // One byte more than a sound file holds tells a longer one.
  std::uint8_t bytes[IdFileSize + 1];
  DWORD length = 0;
  while (length < sizeof bytes) {
    DWORD got = 0;
    if (ReadFile(file, bytes + length, sizeof bytes - length, &got, nullptr) == 0) {
      const DWORD error = GetLastError();
      CloseHandle(file);
      return Failed(Damage::Unreadable, error);
    }
    if (got == 0) {
      break;
    }
    length += got;
  }
  CloseHandle(file);
  return Check(bytes, static_cast<int>(length));
}

}  // namespace stored_id
