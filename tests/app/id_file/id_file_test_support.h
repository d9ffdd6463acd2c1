#pragma once

// What the tests of the identification file share: sample lines, and the files that
// can stand under its name.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "app/id_file/file_call_faults.h"
#include "app/id_file/id_file.h"
#include "support/id_folder.h"
#include "support/id_lines.h"

// Someone other than the test user, for files that root gives away.
inline constexpr uid_t OtherUid = 65534;
inline constexpr gid_t OtherGid = 65534;

inline IdLineSet SampleLines() {
  return IdLineSet{IdLine("ABC"), IdLine("0123456789012345678901234567890X"), IdLine(""),
                   IdLine("\x8E\x99\x9A\xE1")};
}

inline std::string SampleBytes() {
  return std::string("ABC") + std::string(29, ' ') + "\r\n" + "0123456789012345678901234567890X" +
         "\r\n" + std::string(32, ' ') + "\r\n" + "\x8E\x99\x9A\xE1" + std::string(28, ' ') +
         "\r\n";
}

inline ino_t InodeOf(const char* path) {
  struct stat status {};
  return lstat(path, &status) == 0 ? status.st_ino : 0;
}

inline mode_t ModeOf(const char* path) {
  struct stat status {};
  return lstat(path, &status) == 0 ? status.st_mode & 07777 : 0;
}

// "directory", "fifo", "fifo with a reader" (the fifo; the reader is the caller's),
// "socket" or "device" (the null device; root only), writable by everyone. False when it
// cannot be made.
inline bool MakeSpecialFile(const std::string& what, const char* path) {
  bool made = false;
  if (what == "directory") {
    made = mkdir(path, 0777) == 0;
  } else if (what == "fifo" || what == "fifo with a reader") {
    made = mkfifo(path, 0666) == 0;
  } else if (what == "device") {
    made = mknod(path, S_IFCHR | 0666, makedev(1, 3)) == 0;
  } else {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    made = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
  }
  return made && chmod(path, what == "directory" ? 0777 : 0666) == 0;
}

// pelu.ID's folder as main opens it: the current one, reached through the fakes, which
// fail as the faults last installed say.
class TestFolder {
 public:
  TestFolder() { OpenIdFolder(CurrentFolder, folder_); }
  ~TestFolder() { CloseIdFolder(folder_); }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  IdFolder& operator*() { return folder_; }

 private:
  IdFolder folder_{file_calls::Calls{file_call_faults::Fakes()}};
};

// The sample lines written there; the pending result, or -1 when the name was taken.
inline std::int16_t WriteSample(Overwrite overwrite = Overwrite::Yes) {
  TestFolder folder;
  if (WriteIdFile(*folder, SampleLines(), overwrite) == WriteOutcome::NameTaken) {
    return -1;
  }
  return IoResult(*folder);
}
