#include "app/id_file/id_file_temp.h"

#include <fcntl.h>

namespace temp_file {
namespace {

using file_calls::LockOutcome;

// Each lost only to another run's clean-up at that moment; more means a run that keeps
// making and removing the file, which this one gives way to.
constexpr int CreateAttempts = 8;
constexpr int LookFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int CreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
// Nobody but the writer can open it before it has its final owner and mode.
constexpr mode_t CreateMode = 0600;

int Failed(const file_calls::Calls& calls, int fd, int error) {
  calls.Close(fd);
  return error;
}

// Locked first, then compared: the name must still be the file the lock is on.
bool StillNamed(const file_calls::Calls& calls, int dirFd, const struct stat& opened) {
  struct stat named {};
  return calls.StatAt(dirFd, Name, named) == 0 && file_calls::SameFile(named, opened);
}

}  // namespace

int RemoveLeftover(const file_calls::Calls& calls, int dirFd) {
  struct stat named {};
  if (calls.StatAt(dirFd, Name, named) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  if (!S_ISREG(named.st_mode)) {
    return EBUSY;
  }
  int fd = calls.OpenAt(dirFd, Name, LookFlags);
  if (fd < 0) {
    return errno == ENOENT ? 0 : errno;
  }
  struct stat opened {};
  if (calls.Stat(fd, opened) != 0) {
    return Failed(calls, fd, errno);
  }
  // Where locks do not work, such a file may always be someone's.
  if (!file_calls::SameFile(named, opened) || calls.TryLock(fd, F_RDLCK) != LockOutcome::Taken) {
    return Failed(calls, fd, EBUSY);
  }
  int error = StillNamed(calls, dirFd, opened) && calls.UnlinkAt(dirFd, Name) != 0 ? errno : 0;
  return Failed(calls, fd, error == ENOENT ? 0 : error);
}

int Create(const file_calls::Calls& calls, int dirFd, TempFile& temp) {
  for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
    temp.fd = calls.OpenAt(dirFd, Name, CreateFlags, CreateMode);
    if (temp.fd < 0) {
      if (errno != EEXIST) {
        return errno;
      }
      if (int error = RemoveLeftover(calls, dirFd); error != 0) {
        return error;
      }
      continue;
    }
    // Between the create and the lock another run's clean-up may have found the file
    // unlocked and be about to remove it; this run removes it itself, while the name is
    // still its own file, and starts again.
    file_calls::LockOutcome lock = calls.TryLock(temp.fd, F_WRLCK);
    bool named = calls.Stat(temp.fd, temp.status) == 0 && StillNamed(calls, dirFd, temp.status);
    if (named && lock != LockOutcome::HeldElsewhere) {
      return 0;
    }
    if (named) {
      calls.UnlinkAt(dirFd, Name);
    }
    // Otherwise unlocked now, so the next attempt removes it if it is still there.
    calls.Close(temp.fd);
    temp.fd = -1;
  }
  return EBUSY;
}

void Discard(const file_calls::Calls& calls, int dirFd, TempFile& temp) {
  calls.UnlinkAt(dirFd, Name);
  calls.Close(temp.fd);
  temp.fd = -1;
}

}  // namespace temp_file
