#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>

// The file calls the program makes: the identification file, its folder, the --from input
// and the program file. Tests put their own functions in to make one call fail; another
// platform puts its own file calls behind the same table.
namespace file_calls {

struct Table {
  int (*openat)(int dirFd, const char* path, int flags, mode_t mode);
  int (*fstatat)(int dirFd, const char* path, struct stat* status, int flags);
  int (*fstat)(int fd, struct stat* status);
  ssize_t (*read)(int fd, void* bytes, size_t count);
  // Waits until fd has something to read (or its end); for a descriptor set non-blocking.
  int (*waitReadable)(int fd);
  ssize_t (*pread)(int fd, void* bytes, size_t count, off_t offset);
  ssize_t (*pwrite)(int fd, const void* bytes, size_t count, off_t offset);
  int (*ftruncate)(int fd, off_t length);
  int (*fsync)(int fd);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fchmod)(int fd, mode_t mode);
  // flags 0 or RENAME_NOREPLACE.
  int (*renameat)(int fromDirFd, const char* from, int toDirFd, const char* to, unsigned flags);
  int (*linkat)(int fromDirFd, const char* from, int toDirFd, const char* to, int flags);
  int (*unlinkat)(int dirFd, const char* path, int flags);
  int (*close)(int fd);
  // A new file without a name in the folder, open for writing; EOPNOTSUPP, EISDIR or EINVAL
  // where the file system makes none.
  int (*openUnnamed)(int dirFd, mode_t mode);
  // Such a file given a name in the folder; EEXIST where the name is taken.
  int (*linkUnnamed)(int fd, int toDirFd, const char* to);
  // visit for each name in the folder; -1 where it cannot be listed.
  int (*listFolder)(int dirFd, void (*visit)(const char* name, void* context), void* context);
  // The extended access ACL of from set on to, or to's own removed where from has none.
  int (*copyAcl)(int fromFd, int toFd);
  // The folder's default ACL set on fd as a create with that mode applies it; fd -1 only
  // looks. ENODATA where the folder has none, EOPNOTSUPP where its file system has no ACLs.
  int (*inheritAcl)(int dirFd, int fd, mode_t mode);
  int (*randomBytes)(void* bytes, size_t count);
  time_t (*now)();
  // The process's file mode creation mask, left as it is.
  mode_t (*creationMask)();
  uid_t (*effectiveUser)();
};

// The system's own calls.
Table SystemCalls();
// What main hands down: the system's calls, or those a test build of the program links in.
Table ProgramCalls();

// The file that another program held open when a call gave way to it at last, for the
// report; nullptr where none did. Only Windows' sharing modes let a program hold a file so.
const char* HeldFileName();

// No SA_RESTART for the program's signals, so a call may come back early. The one place
// that takes a call up again.
template <typename Call>
auto Restarting(Call call) {
  auto result = call();
  while (result == -1 && errno == EINTR) {
    result = call();
  }
  return result;
}

// The table's calls as the program makes them: each taken up again after EINTR, but
// close, which has let go of the descriptor even when it reports EINTR.
struct Calls {
  Table table = SystemCalls();

  [[nodiscard]] int OpenAt(int dirFd, const char* path, int flags, mode_t mode = 0) const {
    return Restarting([&] { return table.openat(dirFd, path, flags, mode); });
  }
  [[nodiscard]] int StatAt(int dirFd, const char* path, struct stat& status) const {
    return Restarting([&] { return table.fstatat(dirFd, path, &status, AT_SYMLINK_NOFOLLOW); });
  }
  [[nodiscard]] int Stat(int fd, struct stat& status) const {
    return Restarting([&] { return table.fstat(fd, &status); });
  }
  [[nodiscard]] ssize_t Read(int fd, void* bytes, size_t count) const {
    return Restarting([&] { return table.read(fd, bytes, count); });
  }
  [[nodiscard]] int WaitReadable(int fd) const {
    return Restarting([&] { return table.waitReadable(fd); });
  }
  [[nodiscard]] ssize_t ReadAt(int fd, void* bytes, size_t count, off_t offset) const {
    return Restarting([&] { return table.pread(fd, bytes, count, offset); });
  }
  [[nodiscard]] int Truncate(int fd, off_t length) const {
    return Restarting([&] { return table.ftruncate(fd, length); });
  }
  [[nodiscard]] int ChangeOwner(int fd, uid_t owner, gid_t group) const {
    return Restarting([&] { return table.fchown(fd, owner, group); });
  }
  [[nodiscard]] int ChangeMode(int fd, mode_t mode) const {
    return Restarting([&] { return table.fchmod(fd, mode); });
  }
  [[nodiscard]] int RenameAt(int dirFd, const char* from, const char* to, unsigned flags) const {
    return Restarting([&] { return table.renameat(dirFd, from, dirFd, to, flags); });
  }
  [[nodiscard]] int LinkAt(int dirFd, const char* from, const char* to) const {
    return Restarting([&] { return table.linkat(dirFd, from, dirFd, to, 0); });
  }
  int UnlinkAt(int dirFd, const char* path) const {
    return Restarting([&] { return table.unlinkat(dirFd, path, 0); });
  }
  void Close(int fd) const { table.close(fd); }
  [[nodiscard]] int OpenUnnamed(int dirFd, mode_t mode) const {
    return Restarting([&] { return table.openUnnamed(dirFd, mode); });
  }
  [[nodiscard]] int LinkUnnamed(int fd, int dirFd, const char* to) const {
    return Restarting([&] { return table.linkUnnamed(fd, dirFd, to); });
  }
  [[nodiscard]] int ListFolder(int dirFd, void (*visit)(const char*, void*), void* context) const {
    return table.listFolder(dirFd, visit, context);
  }
  [[nodiscard]] int CopyAcl(int fromFd, int toFd) const {
    return Restarting([&] { return table.copyAcl(fromFd, toFd); });
  }
  [[nodiscard]] int InheritAcl(int dirFd, int fd, mode_t mode) const {
    return Restarting([&] { return table.inheritAcl(dirFd, fd, mode); });
  }
  [[nodiscard]] int RandomBytes(void* bytes, size_t count) const {
    return Restarting([&] { return table.randomBytes(bytes, count); });
  }
  [[nodiscard]] time_t Now() const { return table.now(); }
  [[nodiscard]] mode_t CreationMask() const { return table.creationMask(); }
  [[nodiscard]] uid_t EffectiveUser() const { return table.effectiveUser(); }

  // These give the errno of the failure, 0 when none.
  // From offset 0, short writes taken up; written counts the bytes that reached the file.
  int WriteWhole(int fd, const std::uint8_t* bytes, std::size_t count, std::size_t& written) const;
  [[nodiscard]] int Sync(int fd) const;
};

// The same file, not just the same name.
bool SameFile(const struct stat& a, const struct stat& b);

}  // namespace file_calls
