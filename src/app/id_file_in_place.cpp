#include "app/id_file_in_place.h"

#include <unistd.h>

#include <array>
#include <cstddef>

#include "app/dos_errors.h"
#include "app/file_calls.h"

namespace in_place {
namespace {

using file_calls::Calls;
using file_calls::Restarting;

// Far more than an identification; a longer file could not be put back whole, so it is
// not written over.
constexpr std::size_t OldContentLimit = 4096;

struct OldContent {
  std::array<std::uint8_t, OldContentLimit> bytes{};
  std::size_t size = 0;
};

int ReadOld(int fd, OldContent& old) {
  while (old.size < OldContentLimit) {
    ssize_t got = Restarting([&] {
      return Calls.pread(fd, old.bytes.data() + old.size, OldContentLimit - old.size,
                         static_cast<off_t>(old.size));
    });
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

int Truncate(int fd, std::size_t length) {
  return Restarting([&] { return Calls.ftruncate(fd, static_cast<off_t>(length)); }) == 0 ? 0
                                                                                          : errno;
}

bool PutBack(int fd, const OldContent& old) {
  std::size_t written = 0;
  return file_calls::WriteWhole(fd, old.bytes.data(), old.size, written) == 0 &&
         Truncate(fd, old.size) == 0 && file_calls::Sync(fd) == 0;
}

}  // namespace

bool Possible(const ExistingFile& file) {
  return file.readable && file.status.st_size <= static_cast<off_t>(OldContentLimit);
}

std::int16_t Write(const ExistingFile& file, const IdFileBytes& bytes) {
  OldContent old;
  if (int error = ReadOld(file.fd, old); error != 0) {
    return DosErrorFor(error);
  }
  // Never cut before the new content is there: a crash leaves the old file or the new
  // bytes over its start.
  std::size_t written = 0;
  int error = file_calls::WriteWhole(file.fd, bytes.data(), bytes.size(), written);
  if (error != 0 && written == 0) {
    return DosErrorFor(error);  // nothing changed
  }
  if (error == 0) {
    error = file_calls::Sync(file.fd);
  }
  if (error == 0) {
    error = Truncate(file.fd, bytes.size());
  }
  if (error == 0) {
    error = file_calls::Sync(file.fd);
  }
  if (error == 0) {
    return 0;
  }
  return PutBack(file.fd, old) ? DosErrorFor(error) : DosDataError;
}

}  // namespace in_place
