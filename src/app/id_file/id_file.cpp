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
// Never through a link, never waiting for a FIFO's other end.
constexpr int ExistingFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int FolderFlags = O_DIRECTORY | O_CLOEXEC;
// Each look lost only to another run that put its file in place at that moment.
constexpr int LookAttempts = 8;

// Not DOS numbers: the name was taken while no overwrite was decided; the name changed
// hands between the look and the open.
constexpr std::int16_t NameTaken = -1;
constexpr std::int16_t LookAgain = -2;

bool NoRoom(int error) { return error == ENOSPC || error == EDQUOT; }

bool NoNewFileAllowed(int error) { return error == EACCES || error == EPERM || error == EROFS; }

bool NoAcls(int error) { return error == ENODATA || error == EOPNOTSUPP; }

// The create's failure: nothing was open to write to.
std::int16_t CreateFailure(int error) {
  if (error == EMFILE || error == ENFILE || error == EBUSY) {
    return DosErrorFor(error);  // no free handle; no fresh name to be had
  }
  return NoRoom(error) ? DosDiskFull : DosFileNotOpen;
}

int OpenNamed(const IdFolder& folder, int access) {
  return folder.calls.OpenAt(folder.fd, IdFileName, access | ExistingFlags);
}

// The file the name showed, opened, with no lock: nobody who reads it can hold up the
// write. Another run's file in its place by now makes this one look again.
std::int16_t OpenExisting(const IdFolder& folder, const struct stat& named, ExistingFile& file) {
  file.readable = true;
  file.fd = OpenNamed(folder, O_RDWR);
  if (file.fd < 0 && errno == EACCES) {
    file.readable = false;
    file.fd = OpenNamed(folder, O_WRONLY);
  }
  if (file.fd < 0) {
    if (errno == ENOENT) {
      return LookAgain;
    }
    return errno == EMFILE || errno == ENFILE ? DosTooManyOpenFiles : DosFileNotOpen;
  }
  std::int16_t result = 0;
  if (folder.calls.Stat(file.fd, file.status) != 0 || !S_ISREG(file.status.st_mode)) {
    result = DosFileNotOpen;
  } else if (!file_calls::SameFile(file.status, named)) {
    result = LookAgain;
  }
  if (result != 0) {
    folder.calls.Close(file.fd);
    file.fd = -1;
  }
  return result;
}

// A new file as a plain create makes it: the folder's default ACL, or else the umask,
// decides. An unnamed file has that from the kernel, but older kernels leave out the
// umask on file systems without ACLs; a named one was made 0600 and gets it here.
int AsAPlainCreate(const IdFolder& folder, const temp_file::TempFile& temp) {
  const Calls& calls = folder.calls;
  const mode_t plain = temp_file::PlainCreateMode & ~folder.creationMask;
  const int inherit = temp.namedFromTheStart ? temp.fd : -1;
  if (calls.InheritAcl(folder.fd, inherit, temp_file::PlainCreateMode) == 0) {
    return 0;
  }
  if (!NoAcls(errno)) {
    return temp.namedFromTheStart ? errno : 0;  // unnamed: the kernel's choice stands
  }
  const mode_t mode = temp.status.st_mode & 07777;
  const bool fits = temp.namedFromTheStart ? mode == plain : (mode & ~plain) == 0;
  return fits || calls.ChangeMode(temp.fd, plain) == 0 ? 0 : errno;
}

// A replacement keeps who may read and write it: the old file's owner, then its
// permission bits, then its ACL, which the mode alone would turn into group bits.
int AsTheOldFile(const IdFolder& folder, const temp_file::TempFile& temp, const ExistingFile& old) {
  const Calls& calls = folder.calls;
  if ((temp.status.st_uid != old.status.st_uid || temp.status.st_gid != old.status.st_gid) &&
      calls.ChangeOwner(temp.fd, old.status.st_uid, old.status.st_gid) != 0) {
    return errno;
  }
  if (calls.ChangeMode(temp.fd, old.status.st_mode & PermissionBits) != 0) {
    return errno;
  }
  return calls.CopyAcl(old.fd, temp.fd) == 0 ? 0 : errno;
}

// Where no file was, the named file takes the name only if it is still free, in one step
// where the file system has one. 0, EEXIST when a file came first, or the errno.
int TakeFreeName(const IdFolder& folder, const char* name) {
  const Calls& calls = folder.calls;
  if (calls.RenameAt(folder.fd, name, IdFileName, RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return errno;
  }
  if (calls.LinkAt(folder.fd, name, IdFileName) == 0) {
    calls.UnlinkAt(folder.fd, name);  // a crash here: the sweep, once it is old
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
  return calls.RenameAt(folder.fd, name, IdFileName, 0) == 0 ? 0 : errno;
}

// The whole, synced file under the name. Without a decision to replace, an unnamed file
// is linked to pelu.ID itself, which fails where a file appeared; after one, it gets a
// fresh name first and is renamed over pelu.ID. 0, EEXIST where a file came first, or
// the errno; nameless where an unnamed file could get no name at all.
int PutInPlace(const IdFolder& folder, temp_file::TempFile& temp, Overwrite overwrite,
               bool& nameless) {
  const Calls& calls = folder.calls;
  nameless = false;
  if (!temp.namedFromTheStart) {
    int error = 0;
    if (overwrite == Overwrite::No) {
      error = calls.LinkUnnamed(temp.fd, folder.fd, IdFileName) == 0 ? 0 : errno;
    } else {
      error = temp_file::GiveName(calls, folder.fd, temp);
    }
    nameless = error != 0 && error != EEXIST && error != EBUSY;
    if (error != 0 || overwrite == Overwrite::No) {
      return error;
    }
  } else if (overwrite == Overwrite::No) {
    return TakeFreeName(folder, temp.name.data());
  }
  return calls.RenameAt(folder.fd, temp.name.data(), IdFileName, 0) == 0 ? 0 : errno;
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

// What became of one new file: 0, or the errno of the failure.
struct Attempt {
  int error = 0;
  bool nameless = false;      // an unnamed file could get no name at all
  bool notTakenOver = false;  // owner, mode or ACL could not be given
};

// One new file, written, given its owner, mode and ACL, synced and put in place. Its
// name is taken away again where it fails.
Attempt WriteNew(const IdFolder& folder, const IdFileBytes& bytes, const ExistingFile* existing,
                 Overwrite overwrite, temp_file::TempFile& temp) {
  const Calls& calls = folder.calls;
  Attempt attempt;
  std::size_t written = 0;
  attempt.error = calls.WriteWhole(temp.fd, bytes.data(), bytes.size(), written);
  if (attempt.error == 0) {
    attempt.error =
        existing != nullptr ? AsTheOldFile(folder, temp, *existing) : AsAPlainCreate(folder, temp);
    attempt.notTakenOver = attempt.error != 0;
  }
  if (attempt.error == 0) {
    attempt.error = calls.Sync(temp.fd);
  }
  if (attempt.error == 0) {
    attempt.error = PutInPlace(folder, temp, overwrite, attempt.nameless);
  }
  if (attempt.error != 0) {
    temp_file::Discard(calls, folder.fd, temp);
  }
  return attempt;
}

// The new content goes to a file of its own first; only a complete, synced file takes
// the name, so a failure anywhere leaves the old file as it was. An unnamed file that
// cannot be given a name is tried again as a named one. Where no new file can be made
// or filled, an existing file is written over instead: its blocks take the bytes on a
// full disk too.
std::int16_t Replace(const IdFolder& folder, const IdFileBytes& bytes, const ExistingFile* existing,
                     Overwrite overwrite) {
  bool unnamed = true;
  for (;;) {
    temp_file::TempFile temp;
    int error = temp_file::Create(folder.calls, folder.fd, unnamed, temp);
    if (error != 0) {
      if (CanWriteInPlace(folder, existing) && (NoNewFileAllowed(error) || NoRoom(error))) {
        return in_place::Write(folder.calls, *existing, bytes);
      }
      return CreateFailure(error);
    }
    const Attempt attempt = WriteNew(folder, bytes, existing, overwrite, temp);
    if (attempt.nameless && !temp.namedFromTheStart) {
      unnamed = false;
      continue;
    }
    if (attempt.notTakenOver) {
      return DosFileNotOpen;  // say, the user may not give it its owner: as if not made
    }
    if (attempt.error == EEXIST && overwrite == Overwrite::No) {
      return NameTaken;
    }
    if (attempt.error != 0) {
      return CanWriteInPlace(folder, existing) && NoRoom(attempt.error)
                 ? in_place::Write(folder.calls, *existing, bytes)
                 : DosErrorFor(attempt.error);
    }
    folder.calls.Close(temp.fd);
    return Confirm(folder);
  }
}

std::int16_t StoreOnce(const IdFolder& folder, const IdFileBytes& bytes, Overwrite overwrite) {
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
    folder.calls.Close(existing.fd);
  }
  return result;
}

std::int16_t Store(const IdFolder& folder, const IdFileBytes& bytes, Overwrite overwrite) {
  temp_file::Sweep(folder.calls, folder.fd);
  for (int look = 0; look < LookAttempts; ++look) {
    if (std::int16_t result = StoreOnce(folder, bytes, overwrite); result != LookAgain) {
      return result;
    }
  }
  return DosAccessDenied;  // the name keeps changing hands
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
  folder.creationMask = folder.calls.CreationMask();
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
