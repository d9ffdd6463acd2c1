#pragma once

// The Windows file calls' waits for another program's short hold (hold_retry). Only
// src/app/win32/system_calls.cpp includes it.
#include <windows.h>

#include <initializer_list>

#include "app/id_file/hold_retry.h"
#include "app/id_file/replace_file.h"
#include "app/win32/ending_wait.h"

namespace hold_waits {

// A failure that another program's short hold may have caused: a sharing or lock
// violation (and ReplaceFileW's failures to move either file, which it gives for one),
// or access denied where each name that is there is a file neither read-only
// nor a folder (one being deleted, which a scanner still holds). A read-only pelu.ID or a
// folder that may not be written in is reported at once.
inline bool MayBeHeld(DWORD error, const wchar_t* name, const wchar_t* other) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
      error == replace_file::UnableToRemoveReplaced ||
      error == replace_file::UnableToMoveReplacement) {
    return true;
  }
  bool found = false;
  for (const wchar_t* each : {name, other}) {
    const DWORD attributes = each != nullptr ? GetFileAttributesW(each) : INVALID_FILE_ATTRIBUTES;
    if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0 &&
        attributes != INVALID_FILE_ATTRIBUTES) {
      return false;
    }
    found = found || attributes != INVALID_FILE_ATTRIBUTES;
  }
  return error == ERROR_ACCESS_DENIED && found;
}

// The name of the file that was held when a wait gave up, in UTF-8; empty while none was.
inline char heldName[3 * MAX_PATH * 4];

inline void NoteHeld(const wchar_t* name) {
  if (WideCharToMultiByte(CP_UTF8, 0, name, -1, heldName, sizeof heldName, nullptr, nullptr) == 0) {
    heldName[0] = '\0';
  }
}

// The call, tried again while it may be held; its last error stays for the caller. An
// ending event ends the waiting.
template <typename Call>
bool Retrying(Call call, const wchar_t* name, const wchar_t* other = nullptr) {
  hold_retry::Schedule schedule;
  for (;;) {
    if (call()) {
      return true;
    }
    const DWORD error = GetLastError();
    const bool held = MayBeHeld(error, name, other);
    const int wait = held ? schedule.NextWaitMs() : 0;
    if (wait == 0 || !ending_wait::Wait(static_cast<DWORD>(wait))) {
      if (held) {
        NoteHeld(name);
      }
      SetLastError(error);
      return false;
    }
  }
}

}  // namespace hold_waits
