#pragma once

// Windows' error codes as the errno numbers that the file layer and the DOS table
// (app/id_file/dos_errors.cpp) take. Only src/app/win32/system_calls.cpp includes it.
#include <windows.h>

#include <cerrno>

namespace system_errors {

struct ErrorName {
  DWORD systemError;
  int errorNumber;
};

// Windows' error codes as the errno numbers the DOS table (app/dos_errors.cpp) takes.
inline constexpr ErrorName ErrorNames[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_INSUFFICIENT_BUFFER, ENAMETOOLONG},
    {ERROR_NO_UNICODE_TRANSLATION, EILSEQ},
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
inline int Failed() {
  const DWORD error = GetLastError();
  errno = EIO;
  for (const ErrorName& name : ErrorNames) {
    if (name.systemError == error) {
      errno = name.errorNumber;
    }
  }
  return -1;
}

inline int FailedWith(int errorNumber) {
  errno = errorNumber;
  return -1;
}

}  // namespace system_errors
