#include "app/id_file/id_file_in_place.h"

#include <unistd.h>

#include <array>
#include <cstddef>

#include "app/id_file/dos_errors.h"
#include "app/id_file/file_calls.h"

namespace in_place {
namespace {

// Far more than an identification; a longer file could not be put back whole, so it is
// not written over.
constexpr std::size_t OldContentLimit = 4096;

struct OldContent {
  std::array<std::uint8_t, OldContentLimit> bytes{};
  std::size_t size = 0;
};

int ReadOld(const file_calls::Calls& calls, int fd, OldContent& old) {
  while (old.size < OldContentLimit) {
    ssize_t got = calls.ReadAt(fd, old.bytes.data() + old.size, OldContentLimit - old.size,
                               static_cast<off_t>(old.size));
    if (got < 0) {
      return errno;
    }
    if (got == 0) {
      break;
    }
    old.size += static_cast<std::size_t>(got);
  }
  return 0;
}

int Truncate(const file_calls::Calls& calls, int fd, std::size_t length) {
  return calls.Truncate(fd, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

bool PutBack(const file_calls::Calls& calls, int fd, const OldContent& old) {
  std::size_t written = 0;
  return calls.WriteWhole(fd, old.bytes.data(), old.size, written) == 0 &&
         Truncate(calls, fd, old.size) == 0 && calls.Sync(fd) == 0;
}

}  // namespace

bool Possible(const ExistingFile& file, uid_t writer) {
  return file.readable && file.status.st_size <= static_cast<off_t>(OldContentLimit) &&
         S_ISREG(file.status.st_mode) && file.status.st_nlink == 1 &&
         (file.status.st_uid == writer || writer == 0);
}

std::int16_t Write(const file_calls::Calls& calls, const ExistingFile& file,
                   const IdFileBytes& bytes) {
  OldContent old;
  if (int error = ReadOld(calls, file.fd, old); error != 0) {
    return DosErrorFor(error);
  }
  // Never cut before the new content is there: a crash leaves the old file or the new
  // bytes over its start.
  std::size_t written = 0;
  int error = calls.WriteWhole(file.fd, bytes.data(), bytes.size(), written);
  if (error != 0 && written == 0) {
    return DosErrorFor(error);  // nothing changed
  }
  if (error == 0) {
    error = calls.Sync(file.fd);
  }
  if (error == 0) {
    error = Truncate(calls, file.fd, bytes.size());
  }
  if (error == 0) {
    error = calls.Sync(file.fd);
  }
  if (error == 0) {
    return 0;
  }
  return PutBack(calls, file.fd, old) ? DosErrorFor(error) : DosDataError;
}

}  // namespace in_place
