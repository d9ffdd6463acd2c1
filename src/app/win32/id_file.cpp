#include "app/id_file.h"

#include <windows.h>

#include <cstdlib>

#include "app/dos_errors.h"
#include "app/win32/in_place_write.h"

namespace {

// In the current folder, named with it: wine's ReplaceFileW fails on a bare name.
constexpr wchar_t FileName[] = L".\\pelu.ID";
constexpr wchar_t TempPrefix[] = L".\\.pelu.ID.";
constexpr int TempPrefixLength = sizeof TempPrefix / sizeof TempPrefix[0] - 1;
constexpr int TempSuffixLength = 6;
constexpr wchar_t NameChars[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr unsigned NameCharCount = sizeof NameChars / sizeof NameChars[0] - 1;
constexpr int NameAttempts = 100;
using TempName = wchar_t[TempPrefixLength + TempSuffixLength + 1];

std::int16_t pendingResult = 0;

// The first failure decides the number.
void Fail(std::int16_t dosError) {
  if (pendingResult == 0) {
    pendingResult = dosError;
  }
}

bool NoRoom(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

std::int16_t DosError(DWORD error) { return DosErrorFor(static_cast<int>(error)); }

// What the name shows now: a file, a link (replaced itself, never what it points to), or
// nothing.
struct Named {
  bool present;
  bool link;
  WIN32_FILE_ATTRIBUTE_DATA data;
};

bool LookAt(Named& named, DWORD& error) {
  named = Named{};
  if (GetFileAttributesExW(FileName, GetFileExInfoStandard, &named.data) != 0) {
    named.present = true;
    named.link = (named.data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return true;
  }
  error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND;
}

void NextName(TempName& name) {
  for (int i = 0; i < TempPrefixLength; ++i) {
    name[i] = TempPrefix[i];
  }
  unsigned noise = 0;
  for (int i = 0; i < TempSuffixLength; ++i) {
    if (i % 4 == 0 && rand_s(&noise) != 0) {
      noise = GetTickCount() ^ (GetCurrentProcessId() << 8) ^ static_cast<unsigned>(i);
    }
    name[TempPrefixLength + i] = NameChars[(noise & 0xFF) % NameCharCount];
    noise >>= 8;
  }
  name[TempPrefixLength + TempSuffixLength] = L'\0';
}

// A file of a fresh name, never one that was there: no other program may open it while
// it is being filled, and a link of that name is never followed.
HANDLE CreateTemp(TempName& name, DWORD& error) {
  for (int attempt = 0; attempt < NameAttempts; ++attempt) {
    NextName(name);
    HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      return file;
    }
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return INVALID_HANDLE_VALUE;
    }
  }
  return INVALID_HANDLE_VALUE;
}

DWORD Fill(HANDLE file, const IdFileBytes& bytes) {
  DWORD written = 0;
  while (written < bytes.size()) {
    DWORD done = 0;
    if (WriteFile(file, bytes.data() + written, static_cast<DWORD>(bytes.size()) - written, &done,
                  nullptr) == 0) {
      return GetLastError();
    }
    if (done == 0) {
      return ERROR_DISK_FULL;
    }
    written += done;
  }
  return FlushFileBuffers(file) != 0 ? ERROR_SUCCESS : GetLastError();
}

// The complete, flushed file takes the name. An existing file was decided on: replacing
// it keeps its security and attributes, as owner and mode are kept on Linux. Without
// one the move does not replace: a file that appeared meanwhile stays.
DWORD TakeName(const TempName& temp, const Named& named) {
  BOOL done = FALSE;
  if (named.present && !named.link) {
    done = ReplaceFileW(FileName, temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
  } else {
    const DWORD replace = named.present ? MOVEFILE_REPLACE_EXISTING : 0;
    done = MoveFileExW(temp, FileName, replace | MOVEFILE_WRITE_THROUGH);
  }
  return done != 0 ? ERROR_SUCCESS : GetLastError();
}

bool CanWriteInPlace(const Named& named) {
  return named.present && !named.link && named.data.nFileSizeHigh == 0 &&
         named.data.nFileSizeLow <= in_place::OldContentLimit;
}

// The new content goes to a file of its own first, so a failure anywhere leaves the old
// file as it was. Where no new file can be made or filled, an existing file is written
// over instead: its clusters take the bytes on a full disk too.
std::int16_t Replace(const IdFileBytes& bytes, const Named& named) {
  TempName temp{};
  DWORD error = ERROR_SUCCESS;
  HANDLE file = CreateTemp(temp, error);
  if (file == INVALID_HANDLE_VALUE) {
    if (CanWriteInPlace(named) && (error == ERROR_ACCESS_DENIED || NoRoom(error))) {
      return in_place::Write(FileName, bytes);
    }
    return NoRoom(error) ? DosDiskFull : DosFileNotOpen;
  }
  error = Fill(file, bytes);
  CloseHandle(file);
  if (error == ERROR_SUCCESS) {
    error = TakeName(temp, named);
  }
  if (error == ERROR_SUCCESS) {
    return 0;
  }
  DeleteFileW(temp);
  return CanWriteInPlace(named) && NoRoom(error) ? in_place::Write(FileName, bytes)
                                                 : DosError(error);
}

std::int16_t Store(const IdFileBytes& bytes) {
  Named named{};
  DWORD error = ERROR_SUCCESS;
  if (!LookAt(named, error)) {
    return DosFileNotOpen;
  }
  const DWORD attributes = named.data.dwFileAttributes;
  // Read-only is looked at first: Windows would report it as access denied.
  if (named.present && !named.link &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return DosFileNotOpen;
  }
  return Replace(bytes, named);
}

}  // namespace

bool IdFileExists() {
  Named named{};
  DWORD error = ERROR_SUCCESS;
  return LookAt(named, error) && named.present &&
         (named.link || (named.data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0);
}

void WriteIdFile(const IdLineSet& lines) { Fail(Store(IdFileContent(lines))); }

std::int16_t IoResult() {
  std::int16_t result = pendingResult;
  pendingResult = 0;
  return result;
}
