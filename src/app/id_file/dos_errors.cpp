#include "app/id_file/dos_errors.h"

#include <cerrno>
#include <charconv>

namespace {

struct Translation {
  int errorNumber;
  std::int16_t dosError;
};

// Every errno the file calls can give. EINTR is never reported: every call but close is
// taken up again. Where a call is named, only that one gives it here.
constexpr Translation Translations[] = {
    {ENOSYS, 1},  // invalid function: renameat2 unknown to the kernel (then linkat is tried)
    {EOPNOTSUPP, 1},
    {ENOENT, 2},   // file not found
    {ENOTDIR, 3},  // path not found
    {ENAMETOOLONG, 3},
    {ELOOP, 3},
    {EMFILE, DosTooManyOpenFiles},
    {ENFILE, DosTooManyOpenFiles},
    {EACCES, DosAccessDenied},
    {EPERM, DosAccessDenied},
    {EISDIR, DosAccessDenied},
    {ENOTEMPTY, DosAccessDenied},  // renameat over a folder
    {EBUSY, DosAccessDenied},
    {ETXTBSY, DosAccessDenied},
    {EBADF, 6},    // invalid handle
    {ENOMEM, 8},   // insufficient memory
    {EXDEV, 17},   // not the same device
    {ESPIPE, 25},  // seek error: pread or pwrite on a pipe
    {EEXIST, 80},  // file exists
    {EPIPE, 109},  // broken pipe
    {ENOSPC, DosDiskFull},
    {EDQUOT, DosDiskFull},
    {EFBIG, DosDiskFull},
    {EROFS, DosWriteProtected},
    {ENXIO, DosDriveNotReady},
    {ENODEV, DosDriveNotReady},
    {ENOMEDIUM, DosDriveNotReady},
    {ESTALE, DosDriveNotReady},
    {ETIMEDOUT, DosDriveNotReady},  // a network file system that does not answer
    {EIO, DosWriteFault},
    // The rest are general failures, as DOS reports a fault it cannot name: EAGAIN (a
    // descriptor left non-blocking), EINVAL, EFAULT, EOVERFLOW, EMLINK, ENOLCK (locks are
    // not asked for where they fail so), and anything unknown.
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

ByteString WriteErrorReport(std::int16_t dosError) {
  char digits[8]{};
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, dosError);
  static_cast<void>(error);
  return ByteString("DOS-Fehler #") +
         ByteString(std::string_view(digits, static_cast<std::size_t>(end - digits))) +
         ByteString(" beim Schreiben aufgetreten!");
}
