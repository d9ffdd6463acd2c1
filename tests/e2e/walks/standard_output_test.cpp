// --help, --version and --print into a standard output that takes nothing: a full
// device, a closed descriptor, a pipe whose reader is gone. Each is a failed run with
// the DOS number of its errno, and says so on standard error unless the reader is gone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/reports/exit_codes.h"
#include "e2e/harness/form_steps.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

enum class Output { Full, Closed, ReaderGone };

struct Ending {
  int code = -1;
  std::string err;
  std::string status;
};

// pelu-id with those arguments in folder, standard output as given, standard error and
// descriptor 3 (--status-fd 3) into files.
Ending RunInto(const fs::path& folder, const std::vector<std::string>& arguments, Output output) {
  TempDir logs;
  const fs::path err = logs.path() / "err";
  const fs::path status = logs.path() / "status";
  int gone[2];
  if (pipe(gone) != 0) {
    return {};
  }
  close(gone[0]);
  pid_t pid = fork();
  if (pid == 0) {
    int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int statusFd = open(status.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDONLY);
    if (errFd < 0 || statusFd < 0 || null < 0 || dup2(null, 0) < 0 || dup2(errFd, 2) < 0 ||
        dup2(statusFd, 3) < 0 || chdir(folder.c_str()) != 0) {
      _exit(126);
    }
    if (output == Output::Full) {
      int full = open("/dev/full", O_WRONLY);
      if (full < 0 || dup2(full, 1) < 0) {
        _exit(126);
      }
    } else if (output == Output::ReaderGone) {
      dup2(gone[1], 1);
    } else {
      close(1);
    }
    std::vector<const char*> argv = {PELU_ID_BINARY, "--status-fd", "3"};
    for (const std::string& argument : arguments) {
      argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    const char* const environment[] = {"LC_ALL=C", "TERM=dumb", nullptr};
    execve(PELU_ID_BINARY, const_cast<char* const*>(argv.data()),
           const_cast<char* const*>(environment));
    _exit(127);
  }
  close(gone[1]);
  int wait = 0;
  waitpid(pid, &wait, 0);
  return {WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait), FileBytes(err),
          FileBytes(status)};
}

TEST(StandardOutputE2e, OutputThatDoesNotArriveIsAFailedRun) {
  TempDir folder;
  WriteFileBytes(folder.path() / "pelu.ID",
                 e2e::Line("ABC") + e2e::Line("") + e2e::Line("") + e2e::Line(""));
  struct Case {
    Output output;
    const char* name;
    int number;
    std::string err;
  };
  const std::string prefix = "pelu-id: standard output: cannot be written: ";
  const Case cases[] = {
      {Output::Full, "a full device", 101, prefix + "No space left on device\n"},
      {Output::Closed, "a closed descriptor", 6, prefix + "Bad file descriptor\n"},
      {Output::ReaderGone, "a pipe without its reader", 109, ""},
  };
  for (const char* mode : {"--help", "--version", "--print"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode) + " into " + c.name);
      const Ending ending = RunInto(folder.path(), {mode}, c.output);
      EXPECT_EQ(ending.code, exit_code::WriteError);
      EXPECT_EQ(ending.err, c.err);
      EXPECT_EQ(ending.status, "failed " + std::to_string(c.number) + "\n");
    }
  }
}

}  // namespace
