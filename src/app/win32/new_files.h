#pragma once

// The program's new files on Windows, from their create to their name. While it is
// written, a new file is marked for deletion, so that Windows removes it when the program
// dies. A rename without replacing clears the mark and renames by the handle; one that
// replaces clears it, closes the file and calls ReplaceFileW with a backup name, so that
// the one-step replace is the normal path. Only src/app/win32/system_calls.cpp includes it.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "app/id_file/id_file_temp.h"
#include "app/id_file/replace_file.h"
#include "app/win32/hold_waits.h"
#include "app/win32/system_errors.h"
#include "app/win32/wide_paths.h"

namespace new_files {

// The files made and not closed, by the name the file layer gave them below their folder:
// a rename names them the same way. One is written at a time.
struct NewFile {
  int fd = -1;
  int dirFd = -1;
  char name[64]{};
};
inline NewFile newFiles[2];

inline void Note(int fd, int dirFd, const char* name) {
  for (NewFile& entry : newFiles) {
    const std::size_t length = std::strlen(name);
    if (entry.fd < 0 && length < sizeof entry.name) {
      entry.fd = fd;
      entry.dirFd = dirFd;
      std::memcpy(entry.name, name, length + 1);
      return;
    }
  }
}

inline void Forget(int fd) {
  for (NewFile& entry : newFiles) {
    if (entry.fd == fd) {
      entry = NewFile{};
    }
  }
}

// The descriptor of the new file of that name, or -1.
inline int Find(int dirFd, const char* name) {
  for (const NewFile& entry : newFiles) {
    if (entry.fd >= 0 && entry.dirFd == dirFd && std::strcmp(entry.name, name) == 0) {
      return entry.fd;
    }
  }
  return -1;
}

inline bool MarkForDeletion(HANDLE file, bool mark) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = mark ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         0;
}

// The file given the name, which must be free; by the handle, so that it is this file.
inline bool RenameByHandle(HANDLE file, const wchar_t* target) {
  static union {
    FILE_RENAME_INFO info;
    std::uint8_t bytes[sizeof(FILE_RENAME_INFO) + wide_paths::PathCapacity * sizeof(WCHAR)];
  } rename;
  const std::size_t length = std::wcslen(target);
  rename.info.ReplaceIfExists = FALSE;
  rename.info.RootDirectory = nullptr;
  rename.info.FileNameLength = static_cast<DWORD>(length * sizeof(WCHAR));
  std::wmemcpy(rename.info.FileName, target, length + 1);
  return SetFileInformationByHandle(
             file, FileRenameInfo, &rename,
             static_cast<DWORD>(sizeof(FILE_RENAME_INFO) + length * sizeof(WCHAR))) != 0;
}

// The mark cleared, the rename by the handle, and the mark set again where it failed.
inline bool RenameMarked(HANDLE file, const wchar_t* target) {
  MarkForDeletion(file, false);
  if (RenameByHandle(file, target)) {
    return true;
  }
  const DWORD error = GetLastError();
  MarkForDeletion(file, true);
  SetLastError(error);
  return false;
}

// Closes the file but keeps its descriptor, then on the NUL device, for the file layer's
// own close. False where that could not be done: the file stays open.
inline bool LetGo(int fd) {
  HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  const int nulFd = nul == INVALID_HANDLE_VALUE
                        ? -1
                        : _open_osfhandle(reinterpret_cast<intptr_t>(nul), _O_BINARY);
  if (nulFd < 0) {
    if (nul != INVALID_HANDLE_VALUE) {
      CloseHandle(nul);
    }
    return false;
  }
  const bool done = _dup2(nulFd, fd) == 0;
  _close(nulFd);
  return done;
}

inline replace_file::Error LastError(BOOL done) { return done != 0 ? 0 : GetLastError(); }

constexpr replace_file::Calls WindowsReplace{
    [](replace_file::Name replaced, replace_file::Name replacement, replace_file::Name backup) {
      return LastError(ReplaceFileW(replaced, replacement, backup, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                    nullptr, nullptr));
    },
    [](replace_file::Name from, replace_file::Name to) {
      return LastError(MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH));
    },
    [](replace_file::Name name) { return LastError(DeleteFileW(name)); }};

// How the tries of ReplaceFileW ended.
enum class Replacing : std::uint8_t {
  Done,            // the new file has the name
  Held,            // another program held a file longer than the wait: nothing changed
  NothingChanged,  // both files are as they were
  Changed,         // a failure after a file moved
};

// ReplaceFileW, tried again while another program holds either file; the last error is
// the thread's.
inline Replacing ReplaceWaiting(const wchar_t* target, const wchar_t* source,
                                const wchar_t* backup) {
  hold_retry::Schedule schedule;
  for (;;) {
    const replace_file::Outcome outcome =
        replace_file::Replace(WindowsReplace, target, source, backup);
    if (outcome.error == 0) {
      return Replacing::Done;
    }
    SetLastError(outcome.error);
    if (!outcome.nothingChanged) {
      return Replacing::Changed;
    }
    if (!hold_waits::MayBeHeld(outcome.error, target, source)) {
      return Replacing::NothingChanged;
    }
    const int wait = schedule.NextWaitMs();
    if (wait == 0 || !ending_wait::Wait(static_cast<DWORD>(wait))) {
      hold_waits::NoteHeld(target);
      SetLastError(outcome.error);
      return Replacing::Held;
    }
  }
}

// Where neither ReplaceFileW nor the move can replace the old file (it is open, though
// sharing its deletion), the old file steps aside, the new one takes the name, and the old
// one is removed once closed. A crash between the two steps leaves the old content beside,
// under the name with ".old".
inline int ReplaceHeld(const wchar_t* source, const wchar_t* target) {
  wchar_t aside[wide_paths::PathCapacity];
  std::swprintf(aside, wide_paths::PathCapacity, L"%ls.old", target);
  if (MoveFileExW(target, aside, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    return system_errors::Failed();
  }
  if (MoveFileExW(source, target, MOVEFILE_WRITE_THROUGH) == 0) {
    const int failed = system_errors::Failed();
    const int error = errno;
    MoveFileExW(aside, target, MOVEFILE_WRITE_THROUGH);
    errno = error;
    return failed;
  }
  DeleteFileW(aside);
  return 0;
}

// A fresh name of the temporaries' pattern beside target, so that the sweep of leftovers
// takes a backup that a killed run left.
inline bool BackupName(int dirFd, wchar_t* backup) {
  temp_file::Name name{};
  return temp_file::MakeName(file_calls::Calls{}, name) == 0 &&
         wide_paths::FullName(dirFd, name.data(), backup);
}

// The new file, already closed, takes the name of the old: by ReplaceFileW where it can.
inline int ReplaceFile(int toDirFd, const wchar_t* source, const wchar_t* target) {
  const DWORD attributes = GetFileAttributesW(target);
  const bool file = attributes != INVALID_FILE_ATTRIBUTES &&
                    (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  wchar_t backup[wide_paths::PathCapacity];
  if (file && BackupName(toDirFd, backup)) {
    const Replacing replacing = ReplaceWaiting(target, source, backup);
    if (replacing == Replacing::Done) {
      return 0;
    }
    if (replacing != Replacing::NothingChanged) {
      return system_errors::Failed();  // a hold that outlasted the wait blocks a move too
    }
  }
  // A link of that name is replaced itself, never what it points to. The file layer gave
  // the new file the old one's mode, DACL and attributes.
  if (hold_waits::Retrying(
          [&] {
            return MoveFileExW(source, target,
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
          },
          target, source)) {
    return 0;
  }
  return file && GetLastError() == ERROR_ACCESS_DENIED ? ReplaceHeld(source, target)
                                                       : system_errors::Failed();
}

}  // namespace new_files
