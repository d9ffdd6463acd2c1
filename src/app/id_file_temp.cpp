#include "app/id_file_temp.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

#include "app/file_calls.h"

namespace temp_file {
namespace {

using file_calls::Calls;
using file_calls::LockOutcome;
using file_calls::Restarting;

// A plain create gives this, less the umask.
constexpr mode_t CreateMode = 0666;
constexpr int NameAttempts = 100;
constexpr char NameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int NameCharCount = sizeof NameChars - 1;
constexpr int DirectoryChunk = 4096;

void NextName(Name& name, unsigned attempt) {
  std::uint8_t noise[NameSuffixLength]{};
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
  for (int i = 0; i < NamePrefixLength; ++i) {
    name[i] = NamePrefix[i];
  }
  for (int i = 0; i < NameSuffixLength; ++i) {
    name[NamePrefixLength + i] = NameChars[noise[i] % NameCharCount];
  }
  name[NamePrefixLength + NameSuffixLength] = '\0';
}

bool IsTempName(const char* name) {
  for (int i = 0; i < NamePrefixLength; ++i) {
    if (name[i] != NamePrefix[i]) {
      return false;
    }
  }
  for (int i = NamePrefixLength; i < NamePrefixLength + NameSuffixLength; ++i) {
    bool known = false;
    for (int c = 0; c < NameCharCount && !known; ++c) {
      known = name[i] == NameChars[c];
    }
    if (!known) {
      return false;
    }
  }
  return name[NamePrefixLength + NameSuffixLength] == '\0';
}

// Between the create and the lock, another run's clean-up may have found the file
// unlocked and taken it for a leftover; then it is given up.
bool Claim(int dirFd, TempFile& temp) {
  bool locked = file_calls::TryLock(temp.fd, F_WRLCK) != LockOutcome::HeldElsewhere;
  struct stat atName {};
  bool stillNamed = Calls.fstat(temp.fd, &temp.status) == 0 &&
                    Calls.fstatat(dirFd, temp.name.data(), &atName, AT_SYMLINK_NOFOLLOW) == 0 &&
                    file_calls::SameFile(temp.status, atName);
  if (stillNamed && !locked) {
    Calls.unlinkat(dirFd, temp.name.data(), 0);
  }
  return stillNamed && locked;
}

void RemoveIfDead(int dirFd, const char* name) {
  struct stat named {};
  if (Calls.fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) {
    return;
  }
  int fd = Restarting([&] {
    return Calls.openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  });
  if (fd < 0) {
    return;
  }
  struct stat opened {};
  // Where locks do not work, every such file may still be someone's.
  if (Calls.fstat(fd, &opened) == 0 && file_calls::SameFile(named, opened) &&
      file_calls::TryLock(fd, F_RDLCK) == LockOutcome::Taken) {
    Calls.unlinkat(dirFd, name, 0);
  }
  Calls.close(fd);
}

}  // namespace

int Create(int dirFd, TempFile& temp) {
  for (unsigned attempt = 0; attempt < NameAttempts; ++attempt) {
    NextName(temp.name, attempt);
    temp.fd = Restarting([&] {
      return Calls.openat(dirFd, temp.name.data(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, CreateMode);
    });
    if (temp.fd < 0) {
      if (errno != EEXIST) {
        return errno;
      }
      continue;
    }
    if (Claim(dirFd, temp)) {
      return 0;
    }
    Calls.close(temp.fd);
    temp.fd = -1;
  }
  return EEXIST;
}

void RemoveLeftovers(int dirFd) {
  alignas(struct dirent64) char entries[DirectoryChunk];
  for (;;) {
    ssize_t got = Restarting([&] { return Calls.getdents(dirFd, entries, sizeof entries); });
    if (got <= 0) {
      return;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
      at += entry->d_reclen;
      if (IsTempName(entry->d_name)) {
        RemoveIfDead(dirFd, entry->d_name);
      }
    }
  }
}

}  // namespace temp_file
