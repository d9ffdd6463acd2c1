#include "app/id_file/id_file_temp.h"

#include <fcntl.h>

#include <string_view>

namespace temp_file {
namespace {

using file_calls::Calls;

constexpr std::string_view Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Each fresh name is taken only if another file chose the same 71 random bits, or a
// test's random source repeats itself: a few tries, then the run gives way.
constexpr int NameAttempts = 8;
constexpr int CreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
// Nobody but the writer can open it before it has its final owner and mode.
constexpr mode_t CreateMode = 0600;

// The file system's answer that it makes no unnamed file.
bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

bool IsOfAlphabet(char c) { return Alphabet.find(c) != std::string_view::npos; }

struct SweepContext {
  const Calls* calls;
  int dirFd;
  uid_t user;
  time_t now;
};

// Looked at without following a link; what it is decides, never what it was called.
void SweepOne(const char* name, void* context) {
  const auto& sweep = *static_cast<const SweepContext*>(context);
  struct stat status {};
  if (IsTempName(name) && sweep.calls->StatAt(sweep.dirFd, name, status) == 0 &&
      Abandoned(status, sweep.user, sweep.now)) {
    sweep.calls->UnlinkAt(sweep.dirFd, name);
  }
}

bool SameAsNamed(const Calls& calls, int dirFd, const char* name, const struct stat& file) {
  struct stat named {};
  return calls.StatAt(dirFd, name, named) == 0 && file_calls::SameFile(named, file);
}

// One try: 0, or the errno of the failure, with temp.fd open where only its status is
// missing. unnamed becomes false where the file system makes no unnamed file.
int TryCreate(const Calls& calls, int dirFd, bool& unnamed, TempFile& temp) {
  temp = TempFile{};
  if (unnamed) {
    temp.fd = calls.OpenUnnamed(dirFd, PlainCreateMode);
    if (temp.fd < 0 && !NoUnnamedFiles(errno)) {
      return errno;
    }
    unnamed = temp.fd >= 0;
  }
  if (!unnamed) {
    temp.namedFromTheStart = true;
    if (int error = MakeName(calls, temp.name); error != 0) {
      return error;
    }
    temp.fd = calls.OpenAt(dirFd, temp.name.data(), CreateFlags, CreateMode);
    if (temp.fd < 0) {
      temp.name[0] = '\0';
      return errno;
    }
  }
  return calls.Stat(temp.fd, temp.status) == 0 ? 0 : errno;
}

}  // namespace

bool IsTempName(const char* name) {
  const std::string_view text(name);
  const std::string_view prefix(Prefix);
  const std::string_view suffix(Suffix);
  if (text.size() != NameLength || text.substr(0, prefix.size()) != prefix ||
      text.substr(text.size() - suffix.size()) != suffix) {
    return false;
  }
  for (char c : text.substr(prefix.size(), RandomLength)) {
    if (!IsOfAlphabet(c)) {
      return false;
    }
  }
  return true;
}

int MakeName(const Calls& calls, Name& name) {
  unsigned char random[RandomLength];
  if (calls.RandomBytes(random, sizeof random) != 0) {
    return errno;
  }
  std::size_t at = 0;
  for (char c : std::string_view(Prefix)) {
    name[at++] = c;
  }
  for (unsigned char byte : random) {
    name[at++] = Alphabet[byte % Alphabet.size()];  // a small bias, no matter for a name
  }
  for (char c : std::string_view(Suffix)) {
    name[at++] = c;
  }
  name[at] = '\0';
  return 0;
}

bool Abandoned(const struct stat& status, uid_t user, time_t now) {
  return S_ISREG(status.st_mode) && status.st_uid == user && now - status.st_ctime > LeftoverAge;
}

void Sweep(const Calls& calls, int dirFd) {
  SweepContext context{&calls, dirFd, calls.EffectiveUser(), calls.Now()};
  (void)calls.ListFolder(dirFd, SweepOne, &context);  // not listed: nothing swept
}

int Create(const Calls& calls, int dirFd, bool unnamed, TempFile& temp) {
  for (int attempt = 0; attempt < NameAttempts; ++attempt) {
    int error = TryCreate(calls, dirFd, unnamed, temp);
    if (error == 0) {
      return 0;
    }
    if (temp.fd >= 0) {
      // Its status unknown: given up, and another made.
      if (temp.HasName()) {
        calls.UnlinkAt(dirFd, temp.name.data());  // made a moment ago with O_EXCL: ours
      }
      temp.name[0] = '\0';
      calls.Close(temp.fd);
      temp.fd = -1;
    } else if (error != EEXIST) {
      return error;
    }
  }
  return EBUSY;
}

int GiveName(const Calls& calls, int dirFd, TempFile& temp) {
  for (int attempt = 0; attempt < NameAttempts; ++attempt) {
    if (int error = MakeName(calls, temp.name); error != 0) {
      temp.name[0] = '\0';
      return error;
    }
    if (calls.LinkUnnamed(temp.fd, dirFd, temp.name.data()) == 0) {
      return 0;
    }
    if (errno != EEXIST) {
      temp.name[0] = '\0';
      return errno;
    }
  }
  temp.name[0] = '\0';
  return EBUSY;
}

void Discard(const Calls& calls, int dirFd, TempFile& temp) {
  if (temp.HasName() && SameAsNamed(calls, dirFd, temp.name.data(), temp.status)) {
    calls.UnlinkAt(dirFd, temp.name.data());
  }
  temp.name[0] = '\0';
  calls.Close(temp.fd);
  temp.fd = -1;
}

}  // namespace temp_file
