#include "app/id_file/file_call_faults.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <utility>

#include "app/id_file/file_calls.h"
#include "app/id_file/id_file.h"

namespace file_call_faults {
namespace {

struct State {
  std::vector<Fault> faults;
  Hook hook;
  std::vector<Record> log;
  std::map<int, std::string> paths;  // of the open descriptors
  bool unnamedFiles = true;
  time_t clockAhead = 0;
  std::string random;
};
State state;
int injected = 0;  // over the whole test program, for the figure it prints at the end

// The figure docs/reliability.md quotes.
class InjectedCount : public ::testing::Environment {
 public:
  void TearDown() override {
    if (injected > 0) {
      std::printf("file call faults injected: %d\n", injected);
    }
  }
};
[[maybe_unused]] ::testing::Environment* const injectedCount =
    ::testing::AddGlobalTestEnvironment(new InjectedCount);

Target TargetOf(const std::string& path) {
  if (path == IdFileName) {
    return Target::IdFile;
  }
  if (path == ".") {
    return Target::Directory;
  }
  return path.rfind(".pelu.ID.", 0) == 0 ? Target::TempFile : Target::Other;
}

std::string PathOf(int fd) {
  auto found = state.paths.find(fd);
  return found == state.paths.end() ? "" : found->second;
}

// An unnamed file's stand-in for a path, of the temporary file's kind.
constexpr char UnnamedPath[] = ".pelu.ID.(unnamed)";

// The fault for this call, if it is one; nullptr when the call is to go through.
const Fault* Enter(Call call, const std::string& path, int flags = 0) {
  Record record{call, TargetOf(path), path, flags};
  state.log.push_back(record);
  if (state.hook) {
    state.hook(record);
  }
  int seen = Count(call, record.target);
  for (const Fault& fault : state.faults) {
    if (fault.call == call && fault.target == record.target &&
        (seen == fault.occurrence || (fault.lasting && seen > fault.occurrence))) {
      return &fault;
    }
  }
  return nullptr;
}

int Failed(const Fault& fault) {
  ++injected;
  errno = fault.error;
  return -1;
}

const file_calls::Table System = file_calls::SystemCalls();

int FakeOpenAt(int dirFd, const char* path, int flags, mode_t mode) {
  if (const Fault* fault = Enter(Call::OpenAt, path, flags)) {
    return Failed(*fault);
  }
  int fd = System.openat(dirFd, path, flags, mode);
  if (fd >= 0) {
    state.paths[fd] = path;
  }
  return fd;
}

int FakeFstatat(int dirFd, const char* path, struct stat* status, int flags) {
  if (const Fault* fault = Enter(Call::Fstatat, path)) {
    return Failed(*fault);
  }
  return System.fstatat(dirFd, path, status, flags);
}

int FakeFstat(int fd, struct stat* status) {
  if (const Fault* fault = Enter(Call::Fstat, PathOf(fd))) {
    return Failed(*fault);
  }
  return System.fstat(fd, status);
}

ssize_t FakeRead(int fd, void* bytes, size_t count) {
  if (const Fault* fault = Enter(Call::Read, PathOf(fd))) {
    return Failed(*fault);
  }
  return System.read(fd, bytes, count);
}

int FakeWaitReadable(int fd) {
  if (const Fault* fault = Enter(Call::WaitReadable, PathOf(fd))) {
    return Failed(*fault);
  }
  return System.waitReadable(fd);
}

ssize_t FakePread(int fd, void* bytes, size_t count, off_t offset) {
  if (const Fault* fault = Enter(Call::Pread, PathOf(fd))) {
    return Failed(*fault);
  }
  return System.pread(fd, bytes, count, offset);
}

ssize_t FakePwrite(int fd, const void* bytes, size_t count, off_t offset) {
  if (const Fault* fault = Enter(Call::Pwrite, PathOf(fd))) {
    if (fault->error == 0) {
      ++injected;
      return System.pwrite(fd, bytes, count / 2, offset);
    }
    return Failed(*fault);
  }
  return System.pwrite(fd, bytes, count, offset);
}

int FakeFtruncate(int fd, off_t length) {
  if (const Fault* fault = Enter(Call::Ftruncate, PathOf(fd))) {
    return Failed(*fault);
  }
  return System.ftruncate(fd, length);
}

int FakeFsync(int fd) {
  if (const Fault* fault = Enter(Call::Fsync, PathOf(fd))) {
    return Failed(*fault);
  }
  return System.fsync(fd);
}

int FakeFchown(int fd, uid_t owner, gid_t group) {
  if (const Fault* fault = Enter(Call::Fchown, PathOf(fd))) {
    return Failed(*fault);
  }
  return System.fchown(fd, owner, group);
}

int FakeFchmod(int fd, mode_t mode) {
  if (const Fault* fault = Enter(Call::Fchmod, PathOf(fd))) {
    return Failed(*fault);
  }
  return System.fchmod(fd, mode);
}

int FakeRenameat(int fromDirFd, const char* from, int toDirFd, const char* to, unsigned flags) {
  if (const Fault* fault = Enter(Call::Renameat, from, static_cast<int>(flags))) {
    return Failed(*fault);
  }
  return System.renameat(fromDirFd, from, toDirFd, to, flags);
}

int FakeLinkat(int fromDirFd, const char* from, int toDirFd, const char* to, int flags) {
  if (const Fault* fault = Enter(Call::Linkat, from)) {
    return Failed(*fault);
  }
  return System.linkat(fromDirFd, from, toDirFd, to, flags);
}

int FakeUnlinkat(int dirFd, const char* path, int flags) {
  if (const Fault* fault = Enter(Call::Unlinkat, path)) {
    return Failed(*fault);
  }
  return System.unlinkat(dirFd, path, flags);
}

int FakeClose(int fd) {
  std::string path = PathOf(fd);
  state.paths.erase(fd);
  // A close that reports a failure on Linux has still let go of the descriptor.
  int result = System.close(fd);
  if (const Fault* fault = Enter(Call::Close, path)) {
    return Failed(*fault);
  }
  return result;
}

int FakeOpenUnnamed(int dirFd, mode_t mode) {
  if (!state.unnamedFiles) {
    errno = EOPNOTSUPP;
    return -1;
  }
  if (const Fault* fault = Enter(Call::OpenAt, UnnamedPath, O_TMPFILE | O_WRONLY)) {
    return Failed(*fault);
  }
  int fd = System.openUnnamed(dirFd, mode);
  if (fd >= 0) {
    state.paths[fd] = UnnamedPath;
  }
  return fd;
}

int FakeLinkUnnamed(int fd, int toDirFd, const char* to) {
  if (const Fault* fault = Enter(Call::Linkat, PathOf(fd))) {
    return Failed(*fault);
  }
  return System.linkUnnamed(fd, toDirFd, to);
}

int FakeListFolder(int dirFd, void (*visit)(const char*, void*), void* context) {
  if (const Fault* fault = Enter(Call::ListFolder, ".")) {
    return Failed(*fault);
  }
  return System.listFolder(dirFd, visit, context);
}

int FakeCopyAcl(int fromFd, int toFd) {
  if (const Fault* fault = Enter(Call::CopyAcl, PathOf(toFd))) {
    return Failed(*fault);
  }
  return System.copyAcl(fromFd, toFd);
}

int FakeInheritAcl(int dirFd, int fd, mode_t mode) {
  if (const Fault* fault = Enter(Call::InheritAcl, fd < 0 ? "." : PathOf(fd))) {
    return Failed(*fault);
  }
  return System.inheritAcl(dirFd, fd, mode);
}

int FakeRandomBytes(void* bytes, size_t count) {
  if (state.random.empty()) {
    return System.randomBytes(bytes, count);
  }
  auto* out = static_cast<char*>(bytes);
  for (size_t at = 0; at < count; ++at) {
    out[at] = state.random[at % state.random.size()];
  }
  return 0;
}

time_t FakeNow() { return System.now() + state.clockAhead; }

}  // namespace

const char* Name(Call call) {
  constexpr const char* Names[] = {"openat",  "fstatat",  "fstat",          "read",     "poll",
                                   "pread",   "pwrite",   "ftruncate",      "fsync",    "fchown",
                                   "fchmod",  "renameat", "linkat",         "unlinkat", "close",
                                   "listing", "ACL copy", "ACL inheritance"};
  return Names[static_cast<int>(call)];
}

const char* Name(Target target) {
  constexpr const char* Names[] = {"pelu.ID", "temporary file", "directory", "other"};
  return Names[static_cast<int>(target)];
}

file_calls::Table Install(std::vector<Fault> faults, Hook hook) {
  state = State{std::move(faults), std::move(hook), {}, {}, true, 0, {}};
  return Fakes();
}

file_calls::Table Fakes() {
  return file_calls::Table{
      FakeOpenAt,       FakeFstatat,    FakeFstat,           FakeRead,
      FakeWaitReadable, FakePread,      FakePwrite,          FakeFtruncate,
      FakeFsync,        FakeFchown,     FakeFchmod,          FakeRenameat,
      FakeLinkat,       FakeUnlinkat,   FakeClose,           FakeOpenUnnamed,
      FakeLinkUnnamed,  FakeListFolder, FakeCopyAcl,         FakeInheritAcl,
      FakeRandomBytes,  FakeNow,        System.creationMask, System.effectiveUser};
}

void WithoutUnnamedFiles() { state.unnamedFiles = false; }

void ClockAhead(time_t seconds) { state.clockAhead = seconds; }

void RandomBytes(std::string bytes) { state.random = std::move(bytes); }

void Uninstall() { state = State{}; }

const std::vector<Record>& Log() { return state.log; }

int Count(Call call, Target target) {
  int count = 0;
  for (const Record& record : state.log) {
    count += record.call == call && record.target == target ? 1 : 0;
  }
  return count;
}

bool OpenedForWriting(Target target) {
  for (const Record& record : state.log) {
    if (record.call == Call::OpenAt && record.target == target &&
        (record.flags & O_ACCMODE) != O_RDONLY) {
      return true;
    }
  }
  return false;
}

}  // namespace file_call_faults
