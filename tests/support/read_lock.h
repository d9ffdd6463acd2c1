#pragma once

// A reader's lock on a file, held by a child process until the object goes: "ofd" on its
// own open file description, or "classic", which a lock of the test's own process would
// not meet. Optionally as another user, who needs only read access to the file.

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class ReadLockHolder {
 public:
  // uid and gid -1: as the test's own user.
  ReadLockHolder(const std::string& path, const std::string& kind, uid_t uid = -1, gid_t gid = -1) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) {
      return;
    }
    holder_ = fork();
    if (holder_ == 0) {
      close(ready[0]);
      close(release_[1]);
      const bool asUser = uid == static_cast<uid_t>(-1) || (setgid(gid) == 0 && setuid(uid) == 0);
      int fd = asUser ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
      struct flock whole {};
      whole.l_type = F_RDLCK;
      whole.l_whence = SEEK_SET;
      const bool locked = fd >= 0 && fcntl(fd, kind == "ofd" ? F_OFD_SETLK : F_SETLK, &whole) == 0;
      char byte = locked ? 'y' : 'n';
      (void)!write(ready[1], &byte, 1);
      (void)!read(release_[0], &byte, 1);
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    locked_ = holder_ > 0 && read(ready[0], &byte, 1) == 1 && byte == 'y';
    close(ready[0]);
    close(release_[0]);
  }
  ReadLockHolder(const ReadLockHolder&) = delete;
  ReadLockHolder& operator=(const ReadLockHolder&) = delete;
  ~ReadLockHolder() {
    close(release_[1]);
    if (holder_ > 0) {
      waitpid(holder_, nullptr, 0);
    }
  }

  [[nodiscard]] bool Locked() const { return locked_; }

 private:
  pid_t holder_ = -1;
  int release_[2] = {-1, -1};
  bool locked_ = false;
};
