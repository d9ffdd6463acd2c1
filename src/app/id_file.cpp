#include "app/id_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "app/dos_errors.h"
#include "app/file_calls.h"

namespace {

using file_calls::Calls;

// Bytes reach the file in blocks of this size, the last one at the close.
constexpr int IoBufferSize = 128;
// A plain create gives this, less the umask.
constexpr mode_t CreateMode = 0666;
constexpr char TempPrefix[] = ".pelu.ID.";
constexpr int TempPrefixLength = sizeof TempPrefix - 1;
constexpr int TempSuffixLength = 6;
constexpr int TempNameAttempts = 100;
constexpr char TempNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int TempNameCharCount = sizeof TempNameChars - 1;

using TempName = std::array<char, TempPrefixLength + TempSuffixLength + 1>;

std::int16_t pendingResult = 0;

// The first failure decides the number; the cleanup after it cannot change it.
void Fail(std::int16_t dosError) {
  if (pendingResult == 0) {
    pendingResult = dosError;
  }
}

// No SA_RESTART for the program's signals, so a call may come back early.
template <typename Call>
auto Restarting(Call call) {
  auto result = call();
  while (result == -1 && errno == EINTR) {
    result = call();
  }
  return result;
}

enum class Existing { Absent, Writable, Unwritable };

// A create over an existing file keeps its permissions; the new file takes them over.
constexpr mode_t NoMode = static_cast<mode_t>(-1);
mode_t existingMode = NoMode;

// Opened for writing without truncating, so an existing file is not touched; a
// read-only file or a directory of that name keeps the file from being replaced.
Existing ProbeExisting() {
  existingMode = NoMode;
  int fd = Restarting(
      [] { return Calls.open(IdFileName, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0); });
  if (fd >= 0) {
    struct stat status {};
    if (Calls.fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
      existingMode = status.st_mode & 07777;
    }
    Calls.close(fd);
    return Existing::Writable;
  }
  return errno == ENOENT ? Existing::Absent : Existing::Unwritable;
}

void NextTempName(TempName& name, unsigned attempt) {
  std::uint8_t noise[TempSuffixLength]{};
  if (getrandom(noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise)) {
    // Without the kernel's randomness, time, process and attempt still differ per try;
    // O_EXCL keeps a repeated name harmless.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t mixed = static_cast<std::uint64_t>(now.tv_nsec) ^
                          (static_cast<std::uint64_t>(getpid()) << 20) ^
                          (static_cast<std::uint64_t>(attempt) << 40);
    for (std::uint8_t& n : noise) {
      mixed = mixed * 6364136223846793005ULL + 1442695040888963407ULL;
      n = static_cast<std::uint8_t>(mixed >> 33);
    }
  }
  for (int i = 0; i < TempPrefixLength; ++i) {
    name[i] = TempPrefix[i];
  }
  for (int i = 0; i < TempSuffixLength; ++i) {
    name[TempPrefixLength + i] = TempNameChars[noise[i] % TempNameCharCount];
  }
  name[TempPrefixLength + TempSuffixLength] = '\0';
}

// A new file of a fresh name, never one that was already there. On failure, -1 and
// the errno of the last try.
int CreateTemp(int dirFd, TempName& name) {
  for (unsigned attempt = 0; attempt < TempNameAttempts; ++attempt) {
    NextTempName(name, attempt);
    int fd = Restarting([&] {
      return Calls.openat(dirFd, name.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                          CreateMode);
    });
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

bool WriteAll(int fd, const IdFileBytes& bytes) {
  for (int offset = 0; offset < IdFileSize; offset += IoBufferSize) {
    int count = IdFileSize - offset < IoBufferSize ? IdFileSize - offset : IoBufferSize;
    ssize_t written = Restarting(
        [&] { return Calls.write(fd, bytes.data() + offset, static_cast<size_t>(count)); });
    if (written < 0) {
      Fail(DosErrorFor(errno));
      return false;
    }
    if (written < count) {
      Fail(DosDiskFull);
      return false;
    }
  }
  return true;
}

// Closes fd in any case.
bool SyncAndClose(int fd) {
  bool synced = Restarting([&] { return Calls.fsync(fd); }) == 0;
  if (!synced) {
    Fail(DosErrorFor(errno));
  }
  if (Calls.close(fd) != 0) {
    Fail(DosErrorFor(errno));
    return false;
  }
  return synced;
}

// Where no new file may be made beside it, the existing file is written over.
void WriteInPlace(const IdFileBytes& bytes) {
  int fd = Restarting(
      [] { return Calls.open(IdFileName, O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0); });
  if (fd < 0) {
    Fail(DosFileNotOpen);
    return;
  }
  if (!WriteAll(fd, bytes)) {
    Calls.close(fd);
    return;
  }
  SyncAndClose(fd);
}

bool NoNewFileAllowed(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The new content goes to a file of its own first; only a complete, synced file takes
// the name, so a failure anywhere leaves the old file as it was.
void WriteReplacing(int dirFd, const IdFileBytes& bytes, Existing existing) {
  TempName name{};
  int fd = CreateTemp(dirFd < 0 ? AT_FDCWD : dirFd, name);
  if (fd < 0) {
    if (NoNewFileAllowed(errno) && existing == Existing::Writable) {
      WriteInPlace(bytes);
    } else {
      Fail(DosFileNotOpen);
    }
    return;
  }
  if (existingMode != NoMode) {
    Calls.fchmod(fd, existingMode);  // the content matters more than the mode
  }
  bool complete = WriteAll(fd, bytes) ? SyncAndClose(fd) : (Calls.close(fd), false);
  if (complete && Restarting([&] { return Calls.rename(name.data(), IdFileName); }) != 0) {
    Fail(DosErrorFor(errno));
    complete = false;
  }
  if (!complete) {
    Calls.unlink(name.data());
    return;
  }
  // The rename itself lasts only once the directory is on the disk.
  if (dirFd >= 0 && Restarting([&] { return Calls.fsync(dirFd); }) != 0) {
    Fail(DosErrorFor(errno));
  }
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

bool IdFileExists() {
  int fd = Restarting(
      [] { return Calls.open(IdFileName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0); });
  if (fd < 0) {
    return false;
  }
  struct stat status {};
  bool regular = Calls.fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  Calls.close(fd);
  return regular;
}

void WriteIdFile(const IdLineSet& lines) {
  Existing existing = ProbeExisting();
  if (existing == Existing::Unwritable) {
    Fail(DosFileNotOpen);
    return;
  }
  IdFileBytes bytes = IdFileContent(lines);
  int dirFd = Restarting([] { return Calls.open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
  WriteReplacing(dirFd, bytes, existing);
  if (dirFd >= 0) {
    Calls.close(dirFd);
  }
}

std::int16_t IoResult() {
  std::int16_t result = pendingResult;
  pendingResult = 0;
  return result;
}
