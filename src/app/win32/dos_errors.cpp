#include "app/dos_errors.h"

#include <windows.h>

namespace {

struct Translation {
  DWORD systemError;
  std::int16_t dosError;
};

// Everything not listed is a general failure, as DOS reports a fault it cannot name.
constexpr Translation Translations[] = {
    {ERROR_FILE_NOT_FOUND, 2},
    {ERROR_PATH_NOT_FOUND, 3},
    {ERROR_INVALID_NAME, 3},
    {ERROR_FILENAME_EXCED_RANGE, 3},
    {ERROR_TOO_MANY_OPEN_FILES, 4},
    {ERROR_ACCESS_DENIED, DosAccessDenied},
    {ERROR_SHARING_VIOLATION, DosAccessDenied},  // another program has the file open
    {ERROR_LOCK_VIOLATION, DosAccessDenied},
    {ERROR_FILE_EXISTS, DosAccessDenied},  // a file took the name without a decision
    {ERROR_ALREADY_EXISTS, DosAccessDenied},
    {ERROR_UNABLE_TO_REMOVE_REPLACED, DosAccessDenied},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT, DosAccessDenied},
    {ERROR_INVALID_HANDLE, 6},
    {ERROR_NOT_ENOUGH_MEMORY, 8},
    {ERROR_OUTOFMEMORY, 8},
    {ERROR_NOT_SAME_DEVICE, 17},
    {ERROR_HANDLE_DISK_FULL, DosDiskFull},
    {ERROR_DISK_FULL, DosDiskFull},
    {ERROR_FILE_TOO_LARGE, DosDiskFull},
    {ERROR_WRITE_PROTECT, DosWriteProtected},
    {ERROR_NOT_READY, DosDriveNotReady},
    {ERROR_DEVICE_NOT_CONNECTED, DosDriveNotReady},
    {ERROR_CRC, DosDataError},
    {ERROR_WRITE_FAULT, DosWriteFault},
    {ERROR_GEN_FAILURE, DosGeneralFailure},
};

}  // namespace

std::int16_t DosErrorFor(int errorNumber) {
  for (const Translation& t : Translations) {
    if (t.systemError == static_cast<DWORD>(errorNumber)) {
      return t.dosError;
    }
  }
  return DosGeneralFailure;
}
