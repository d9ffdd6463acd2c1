#include "app/dos_errors.h"

#include <cerrno>

namespace {

struct Translation {
  int errorNumber;
  std::int16_t dosError;
};

// Everything not listed is a general failure, as DOS reports a fault it cannot name.
constexpr Translation Translations[] = {
    {ENOENT, 2},   // file not found
    {ENOTDIR, 3},  // path not found
    {ENAMETOOLONG, 3},
    {EMFILE, 4},  // too many open files
    {ENFILE, 4},
    {EACCES, DosAccessDenied},
    {EPERM, DosAccessDenied},
    {EISDIR, DosAccessDenied},
    {EBUSY, DosAccessDenied},
    {ETXTBSY, DosAccessDenied},
    {EBADF, 6},   // invalid handle
    {ENOMEM, 8},  // insufficient memory
    {EXDEV, 17},  // not the same device
    {ENOSPC, DosDiskFull},
    {EDQUOT, DosDiskFull},
    {EFBIG, DosDiskFull},
    {EROFS, DosWriteProtected},
    {ENXIO, DosDriveNotReady},
    {ENODEV, DosDriveNotReady},
    {ENOMEDIUM, DosDriveNotReady},
    {ESTALE, DosDriveNotReady},
    {EIO, DosWriteFault},
};

}  // namespace

std::int16_t DosErrorFor(int errorNumber) {
  for (const Translation& t : Translations) {
    if (t.errorNumber == errorNumber) {
      return t.dosError;
    }
  }
  return DosGeneralFailure;
}
