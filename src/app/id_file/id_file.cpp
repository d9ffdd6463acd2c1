#include "app/id_file/id_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>  // renameat2

#include "app/id_file/dos_errors.h"
#include "app/id_file/id_file_in_place.h"
#include "app/id_file/id_file_temp.h"

namespace {

using file_calls::Calls;
using in_place::ExistingFile;

// Without a write bit for anyone the file is read-only, for root as well.
constexpr mode_t WriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
// What a replacing file takes over: no set-user-ID, set-group-ID or sticky bit.
constexpr mode_t PermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;
// What a plain create gives, less the umask.
constexpr mode_t NewFileMode = 0666;
// Never through a link, never waiting for a FIFO's other end.
constexpr int ExistingFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int FolderFlags = O_DIRECTORY | O_CLOEXEC;

// Not a DOS number: the name was taken while no overwrite was decided.
constexpr std::int16_t NameTaken = -1;

bool NoRoom(int error) { return error == ENOSPC || error == EDQUOT; }

bool NoNewFileAllowed(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The create's failure: nothing was open to write to.
std::int16_t CreateFailure(int error) {
  if (error == EMFILE || error == ENFILE || error == EBUSY) {
    return DosErrorFor(error);  // no free handle; another run's temporary file
  }
  return NoRoom(error) ? DosDiskFull : DosFileNotOpen;
}

bool Named(const IdFolder& folder, const struct stat& file) {
  struct stat named {};
  return folder.calls.StatAt(folder.fd, IdFileName, named) == 0 &&
         file_calls::SameFile(named, file);
}

int OpenNamed(const IdFolder& folder, int access) {
  return folder.calls.OpenAt(folder.fd, IdFileName, access | ExistingFlags);
}

// The file the name showed, opened and locked; a run at the same moment that has it, or
// has already put its own file in its place, makes this one give way.
std::int16_t OpenExisting(const IdFolder& folder, const struct stat& named, ExistingFile& file) {
  file.readable = true;
  file.fd = OpenNamed(folder, O_RDWR);
  if (file.fd < 0 && errno == EACCES) {
    file.readable = false;
    file.fd = OpenNamed(folder, O_WRONLY);
  }
  if (file.fd < 0) {
    return errno == EMFILE || errno == ENFILE ? DosTooManyOpenFiles : DosFileNotOpen;
  }
  std::int16_t result = 0;
  if (folder.calls.Stat(file.fd, file.status) != 0 || !S_ISREG(file.status.st_mode)) {
    result = DosFileNotOpen;
  } else if (!file_calls::SameFile(file.status, named) ||
             folder.calls.TryLock(file.fd, F_WRLCK) == file_calls::LockOutcome::HeldElsewhere ||
             !Named(folder, file.status)) {
    result = DosAccessDenied;
  }
  if (result != 0) {
    folder.calls.Close(file.fd);
    file.fd = -1;
  }
  return result;
}

// The new file gets what it keeps: the old one's owner and permission bits, or what a
// plain create would give. Only then may others open it.
int TakeOver(const IdFolder& folder, const temp_file::TempFile& temp, const ExistingFile* old) {
  mode_t mode = NewFileMode & ~folder.calls.CreationMask();
  if (old != nullptr) {
    mode = old->status.st_mode & PermissionBits;
    if ((temp.status.st_uid != old->status.st_uid || temp.status.st_gid != old->status.st_gid) &&
        folder.calls.ChangeOwner(temp.fd, old->status.st_uid, old->status.st_gid) != 0) {
      return errno;
    }
  }
  return (temp.status.st_mode & 07777) == mode || folder.calls.ChangeMode(temp.fd, mode) == 0
             ? 0
             : errno;
}

// Where no file was, the name is taken only if it is still free, in one step where the
// file system has one. 0, EEXIST when a file came first, or the errno of the failure.
int TakeFreeName(const IdFolder& folder) {
  const Calls& calls = folder.calls;
  if (calls.RenameAt(folder.fd, temp_file::Name, IdFileName, RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return errno;
  }
  if (calls.LinkAt(folder.fd, temp_file::Name, IdFileName) == 0) {
    calls.UnlinkAt(folder.fd, temp_file::Name);  // a crash here: the next run's sweep
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) {
    return errno;
  }
  // No hard links either (vfat, some FUSE): a second look, then a plain rename, which a
  // file made in between is lost to.
  struct stat named {};
  if (calls.StatAt(folder.fd, IdFileName, named) == 0) {
    return EEXIST;
  }
  return calls.RenameAt(folder.fd, temp_file::Name, IdFileName, 0) == 0 ? 0 : errno;
}

// Synced with its owner and mode, then under the name; the errno of the failure, or 0.
int SyncAndRename(const IdFolder& folder, const temp_file::TempFile& temp, Overwrite overwrite) {
  if (int error = folder.calls.Sync(temp.fd); error != 0) {
    return error;
  }
  if (overwrite == Overwrite::No) {
    return TakeFreeName(folder);
  }
  return folder.calls.RenameAt(folder.fd, temp_file::Name, IdFileName, 0) == 0 ? 0 : errno;
}

// The rename lasts only once the folder is on the disk. Retrying a failed sync would not
// help: Linux reports a write-back error once, so a second sync could pass without
// anything written. A folder that cannot be synced at all is no failure.
std::int16_t Confirm(const IdFolder& folder) {
  if (!folder.syncable) {
    return 0;
  }
  int error = folder.calls.Sync(folder.fd);
  return error == 0 || error == EINVAL ? std::int16_t{0} : DosNotConfirmed;
}

bool CanWriteInPlace(const IdFolder& folder, const ExistingFile* existing) {
  return existing != nullptr && in_place::Possible(*existing, folder.calls.EffectiveUser());
}

// The new content goes to a file of its own first; only a complete, synced file takes
// the name, so a failure anywhere leaves the old file as it was. Where no new file can
// be made or filled, an existing file is written over instead: its blocks take the
// bytes on a full disk too.
std::int16_t Replace(const IdFolder& folder, const IdFileBytes& bytes, const ExistingFile* existing,
                     Overwrite overwrite) {
  temp_file::TempFile temp;
  int error = temp_file::Create(folder.calls, folder.fd, temp);
  if (error != 0) {
    if (CanWriteInPlace(folder, existing) && (NoNewFileAllowed(error) || NoRoom(error))) {
      return in_place::Write(folder.calls, *existing, bytes);
    }
    return CreateFailure(error);
  }
  std::size_t written = 0;
  error = folder.calls.WriteWhole(temp.fd, bytes.data(), bytes.size(), written);
  if (error == 0 && TakeOver(folder, temp, existing) != 0) {
    // Say, the user may not give the file its owner: as if it could not be made.
    temp_file::Discard(folder.calls, folder.fd, temp);
    return DosFileNotOpen;
  }
  if (error == 0) {
    error = SyncAndRename(folder, temp, overwrite);
  }
  if (error != 0) {
    temp_file::Discard(folder.calls, folder.fd, temp);
    if (error == EEXIST && overwrite == Overwrite::No) {
      return NameTaken;
    }
    return CanWriteInPlace(folder, existing) && NoRoom(error)
               ? in_place::Write(folder.calls, *existing, bytes)
               : DosErrorFor(error);
  }
  folder.calls.Close(temp.fd);
  return Confirm(folder);
}

std::int16_t Store(const IdFolder& folder, const IdFileBytes& bytes, Overwrite overwrite) {
  // First, so that a second link a killed run left is gone before the link count counts.
  // Another failure here meets the create again.
  if (temp_file::RemoveLeftover(folder.calls, folder.fd) == EBUSY) {
    return DosAccessDenied;  // another run is writing
  }
  struct stat named {};
  if (folder.calls.StatAt(folder.fd, IdFileName, named) != 0) {
    return errno == ENOENT ? Replace(folder, bytes, nullptr, overwrite) : DosFileNotOpen;
  }
  if (overwrite == Overwrite::No && (S_ISREG(named.st_mode) || S_ISLNK(named.st_mode))) {
    return NameTaken;
  }
  if (S_ISLNK(named.st_mode)) {
    return Replace(folder, bytes, nullptr, overwrite);  // the link itself, never its target
  }
  if (!S_ISREG(named.st_mode) || (named.st_mode & WriteBits) == 0) {
    return DosFileNotOpen;
  }
  ExistingFile existing;
  std::int16_t result = OpenExisting(folder, named, existing);
  if (result == 0) {
    result = Replace(folder, bytes, &existing, overwrite);
    folder.calls.Close(existing.fd);  // the lock goes only after the new file has the name
  }
  return result;
}

}  // namespace

IdFileBytes IdFileContent(const IdLineSet& lines) {
  IdFileBytes bytes{};
  int at = 0;
  for (const IdLine& line : lines) {
    for (int i = 1; i <= IdLineWidth; ++i) {
      bytes[at++] = i <= line.Length() ? line.At(i) : ' ';
    }
    bytes[at++] = '\r';
    bytes[at++] = '\n';
  }
  return bytes;
}

bool OpenIdFolder(const char* path, IdFolder& folder) {
  folder.fd = folder.calls.OpenAt(AT_FDCWD, path, O_RDONLY | FolderFlags);
  folder.syncable = folder.fd >= 0;
  if (folder.fd < 0 && errno == EACCES) {
    folder.fd = folder.calls.OpenAt(AT_FDCWD, path, O_PATH | FolderFlags);
  }
  if (folder.fd < 0) {
    folder.fd = AT_FDCWD;
    return false;
  }
  return true;
}

bool IdFileExists(const IdFolder& folder) {
  struct stat status {};
  return folder.calls.StatAt(folder.fd, IdFileName, status) == 0 &&
         (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode));
}

WriteOutcome WriteIdFile(IdFolder& folder, const IdLineSet& lines, Overwrite overwrite) {
  std::int16_t result = Store(folder, IdFileContent(lines), overwrite);
  if (result == NameTaken) {
    return WriteOutcome::NameTaken;
  }
  // The first failure decides the number.
  if (folder.pending == 0) {
    folder.pending = result;
  }
  return WriteOutcome::Finished;
}

std::int16_t IoResult(IdFolder& folder) {
  std::int16_t result = folder.pending;
  folder.pending = 0;
  return result;
}
