#include "app/win32/in_place_write.h"

#include <array>

#include "app/dos_errors.h"

namespace in_place {
namespace {

struct OldContent {
  std::array<std::uint8_t, OldContentLimit> bytes{};
  DWORD size = 0;
};

// From offset 0, short writes retried; written counts the bytes that reached the file.
DWORD WriteFrom0(HANDLE file, const std::uint8_t* bytes, DWORD count, DWORD& written) {
  written = 0;
  LARGE_INTEGER start{};
  if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN) == 0) {
    return GetLastError();
  }
  while (written < count) {
    DWORD done = 0;
    if (WriteFile(file, bytes + written, count - written, &done, nullptr) == 0) {
      return GetLastError();
    }
    if (done == 0) {
      return ERROR_DISK_FULL;  // the file takes no more
    }
    written += done;
  }
  return ERROR_SUCCESS;
}

DWORD CutAt(HANDLE file, DWORD length) {
  LARGE_INTEGER end{};
  end.QuadPart = length;
  if (SetFilePointerEx(file, end, nullptr, FILE_BEGIN) == 0 || SetEndOfFile(file) == 0) {
    return GetLastError();
  }
  return ERROR_SUCCESS;
}

DWORD Flush(HANDLE file) { return FlushFileBuffers(file) != 0 ? ERROR_SUCCESS : GetLastError(); }

DWORD ReadOld(HANDLE file, OldContent& old) {
  while (old.size < OldContentLimit) {
    DWORD got = 0;
    if (ReadFile(file, old.bytes.data() + old.size, static_cast<DWORD>(OldContentLimit) - old.size,
                 &got, nullptr) == 0) {
      return GetLastError();
    }
    if (got == 0) {
      break;
    }
    old.size += got;
  }
  return ERROR_SUCCESS;
}

bool PutBack(HANDLE file, const OldContent& old) {
  DWORD written = 0;
  return WriteFrom0(file, old.bytes.data(), old.size, written) == ERROR_SUCCESS &&
         CutAt(file, old.size) == ERROR_SUCCESS && Flush(file) == ERROR_SUCCESS;
}

std::int16_t WriteOver(HANDLE file, const IdFileBytes& bytes) {
  OldContent old;
  if (DWORD error = ReadOld(file, old); error != ERROR_SUCCESS) {
    return DosErrorFor(static_cast<int>(error));
  }
  // Never cut before the new content is there: a crash leaves the old file or the new
  // bytes over its start.
  DWORD written = 0;
  DWORD error = WriteFrom0(file, bytes.data(), static_cast<DWORD>(bytes.size()), written);
  if (error != ERROR_SUCCESS && written == 0) {
    return DosErrorFor(static_cast<int>(error));  // nothing changed
  }
  if (error == ERROR_SUCCESS) {
    error = Flush(file);
  }
  if (error == ERROR_SUCCESS) {
    error = CutAt(file, static_cast<DWORD>(bytes.size()));
  }
  if (error == ERROR_SUCCESS) {
    error = Flush(file);
  }
  if (error == ERROR_SUCCESS) {
    return 0;
  }
  return PutBack(file, old) ? DosErrorFor(static_cast<int>(error)) : DosDataError;
}

}  // namespace

std::int16_t Write(const wchar_t* name, const IdFileBytes& bytes) {
  // No sharing: while it is open, no other run writes it too.
  HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return DosErrorFor(static_cast<int>(GetLastError()));
  }
  std::int16_t result = WriteOver(file, bytes);
  CloseHandle(file);
  return result;
}

}  // namespace in_place
