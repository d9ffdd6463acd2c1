#include "e2e/harness/from_runs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

pid_t SpawnFrom(const std::filesystem::path& folder, const std::filesystem::path& input,
                bool overwrite, const std::filesystem::path& errors, const int (*gate)[2]) {
  pid_t pid = fork();
  if (pid == 0) {
    if (gate != nullptr) {
      close((*gate)[1]);
      char byte = 0;
      (void)!read((*gate)[0], &byte, 1);
    }
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    int error = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(error, STDERR_FILENO);
    if (chdir(folder.c_str()) != 0) {
      _exit(126);
    }
    const char* overwriteArgument = overwrite ? "--overwrite" : nullptr;
    execl(PELU_ID_BINARY, PELU_ID_BINARY, "--from", input.c_str(), overwriteArgument,
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int ExitCodeOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int ExitCode(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return ExitCodeOf(status);
}

}  // namespace e2e
