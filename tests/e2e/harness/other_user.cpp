#include "e2e/harness/other_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>

namespace e2e {
namespace fs = std::filesystem;

namespace {

// In a child, as the harness will: the switch, then whether the copy can be run.
std::string TryAsTheUser(const fs::path& copy) {
  pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(OtherUser::Gid) != 0 || setuid(OtherUser::Uid) != 0) {
      _exit(1);
    }
    _exit(access(copy.c_str(), X_OK) == 0 ? 0 : 2);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return "no child process to try the switch in";
  }
  switch (WEXITSTATUS(status)) {
    case 0:
      return "";
    case 1:
      return "cannot switch to uid 65534 here";
    default:
      return "uid 65534 cannot reach " + copy.string();
  }
}

}  // namespace

OtherUser::OtherUser(const fs::path& binary) {
  if (geteuid() != 0) {
    problem_ = "runs as uid 65534 need root";
    return;
  }
  copy_ = dir_.path() / binary.filename();
  std::error_code error;
  fs::permissions(dir_.path(), fs::perms(0755), error);
  if (!error) {
    fs::copy_file(binary, copy_, error);
  }
  if (!error) {
    fs::permissions(copy_, fs::perms(0755), error);
  }
  problem_ =
      error ? "cannot copy " + binary.string() + ": " + error.message() : TryAsTheUser(copy_);
}

SessionOptions OtherUser::Run(SessionOptions options) const {
  options.binary = copy_.string();
  options.uid = Uid;
  options.gid = Gid;
  return options;
}

void OpenToEveryone(const fs::path& folder) { fs::permissions(folder, fs::perms::all); }

void ClosedToOthers(const fs::path& folder) { fs::permissions(folder, fs::perms(0755)); }

}  // namespace e2e
