#include "app/id_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/dos_errors.h"
#include "app/file_calls.h"
#include "app/id_file_in_place.h"
#include "app/id_file_temp.h"

namespace {

using file_calls::Calls;
using file_calls::Restarting;
using in_place::ExistingFile;

// Without a write bit for anyone the file is read-only, for root as well.
constexpr mode_t WriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
// What a replacing file takes over: no set-user-ID, set-group-ID or sticky bit.
constexpr mode_t PermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;
// Never through a link, never waiting for a FIFO's other end.
constexpr int ExistingFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

std::int16_t pendingResult = 0;

// The first failure decides the number.
void Fail(std::int16_t dosError) {
  if (pendingResult == 0) {
    pendingResult = dosError;
  }
}

bool NoRoom(int error) { return error == ENOSPC || error == EDQUOT; }

bool NoNewFileAllowed(int error) { return error == EACCES || error == EPERM || error == EROFS; }

bool Named(int dirFd, const struct stat& file) {
  struct stat named {};
  return Calls.fstatat(dirFd, IdFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         file_calls::SameFile(named, file);
}

int OpenNamed(int dirFd, int access) {
  return Restarting([&] { return Calls.openat(dirFd, IdFileName, access | ExistingFlags, 0); });
}

// The file the name showed, opened and locked; a run at the same moment that has it, or
// has already put its own file in its place, makes this one give way.
std::int16_t OpenExisting(int dirFd, const struct stat& named, ExistingFile& file) {
  file.readable = true;
  file.fd = OpenNamed(dirFd, O_RDWR);
  if (file.fd < 0 && errno == EACCES) {
    file.readable = false;
    file.fd = OpenNamed(dirFd, O_WRONLY);
  }
  if (file.fd < 0) {
    return DosFileNotOpen;
  }
  std::int16_t result = 0;
  if (Calls.fstat(file.fd, &file.status) != 0 || !S_ISREG(file.status.st_mode)) {
    result = DosFileNotOpen;
  } else if (!file_calls::SameFile(file.status, named) ||
             file_calls::TryLock(file.fd, F_WRLCK) == file_calls::LockOutcome::HeldElsewhere ||
             !Named(dirFd, file.status)) {
    result = DosAccessDenied;
  }
  if (result != 0) {
    Calls.close(file.fd);
    file.fd = -1;
  }
  return result;
}

bool CanWriteInPlace(const ExistingFile* existing) {
  return existing != nullptr && in_place::Possible(*existing);
}

// The replacing file is the old one's as far as its owner and mode go.
bool TakeOver(const temp_file::TempFile& temp, const struct stat& old) {
  if ((temp.status.st_uid != old.st_uid || temp.status.st_gid != old.st_gid) &&
      Calls.fchown(temp.fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  mode_t mode = old.st_mode & PermissionBits;
  return (temp.status.st_mode & 07777) == mode || Calls.fchmod(temp.fd, mode) == 0;
}

// The errno of the failure, or 0.
int FillAndRename(int dirFd, const temp_file::TempFile& temp, const IdFileBytes& bytes) {
  std::size_t written = 0;
  int error = file_calls::WriteWhole(temp.fd, bytes.data(), bytes.size(), written);
  if (error == 0) {
    error = file_calls::Sync(temp.fd);
  }
  if (error == 0 &&
      Restarting([&] { return Calls.renameat(dirFd, temp.name.data(), dirFd, IdFileName); }) != 0) {
    error = errno;
  }
  return error;
}

// The new content goes to a file of its own first; only a complete, synced file takes
// the name, so a failure anywhere leaves the old file as it was. Where no new file can
// be made or filled, an existing file is written over instead: its blocks take the
// bytes on a full disk too.
std::int16_t Replace(int dirFd, const IdFileBytes& bytes, const ExistingFile* existing) {
  temp_file::TempFile temp;
  int error = temp_file::Create(dirFd, temp);
  if (error != 0) {
    if (CanWriteInPlace(existing) && (NoNewFileAllowed(error) || NoRoom(error))) {
      return in_place::Write(*existing, bytes);
    }
    return NoRoom(error) ? DosDiskFull : DosFileNotOpen;
  }
  if (existing != nullptr && !TakeOver(temp, existing->status)) {
    Calls.unlinkat(dirFd, temp.name.data(), 0);
    Calls.close(temp.fd);
    return DosFileNotOpen;
  }
  error = FillAndRename(dirFd, temp, bytes);
  if (error != 0) {
    Calls.unlinkat(dirFd, temp.name.data(), 0);  // while still locked
  }
  Calls.close(temp.fd);
  if (error != 0) {
    return CanWriteInPlace(existing) && NoRoom(error) ? in_place::Write(*existing, bytes)
                                                      : DosErrorFor(error);
  }
  // The rename itself lasts only once the directory is on the disk.
  if (dirFd != AT_FDCWD) {
    error = file_calls::Sync(dirFd);
  }
  return error == 0 ? std::int16_t{0} : DosErrorFor(error);
}

std::int16_t Store(int dirFd, const IdFileBytes& bytes) {
  struct stat named {};
  if (Calls.fstatat(dirFd, IdFileName, &named, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? Replace(dirFd, bytes, nullptr) : DosFileNotOpen;
  }
  if (S_ISLNK(named.st_mode)) {
    return Replace(dirFd, bytes, nullptr);  // the link itself, never what it points to
  }
  if (!S_ISREG(named.st_mode) || (named.st_mode & WriteBits) == 0) {
    return DosFileNotOpen;
  }
  ExistingFile existing;
  std::int16_t result = OpenExisting(dirFd, named, existing);
  if (result == 0) {
    result = Replace(dirFd, bytes, &existing);
    Calls.close(existing.fd);  // the lock goes only after the new file has the name
  }
  return result;
}

}  // namespace

bool IdFileExists() {
  struct stat status {};
  return Calls.fstatat(AT_FDCWD, IdFileName, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode));
}

void WriteIdFile(const IdLineSet& lines) {
  int dirFd =
      Restarting([] { return Calls.openat(AT_FDCWD, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
  if (dirFd >= 0) {
    temp_file::RemoveLeftovers(dirFd);
  }
  Fail(Store(dirFd >= 0 ? dirFd : AT_FDCWD, IdFileContent(lines)));
  if (dirFd >= 0) {
    Calls.close(dirFd);
  }
}

std::int16_t IoResult() {
  std::int16_t result = pendingResult;
  pendingResult = 0;
  return result;
}
