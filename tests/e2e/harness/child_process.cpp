#include "e2e/harness/child_process.h"

#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace e2e {

namespace {

std::vector<std::string> Environment(const SessionOptions& options) {
  std::vector<std::string> environment;
  if (const char* path = std::getenv("PATH")) {
    environment.push_back(std::string("PATH=") + path);
  }
  if (!options.term.empty()) {
    environment.push_back("TERM=" + options.term);
  }
  if (!options.locale.empty()) {
    environment.push_back("LANG=" + options.locale);
    environment.push_back("LC_ALL=" + options.locale);
  }
  for (const std::string& entry : options.environment) {
    environment.push_back(entry);
  }
  return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

bool ProcessStopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t after = text.rfind(") ");
  return after != std::string::npos && after + 2 < text.size() &&
         (text[after + 2] == 'T' || text[after + 2] == 't');
}

namespace child {

Command::Command(const SessionOptions& options)
    : arguments_{options.binary}, environment_(Environment(options)) {
  arguments_.insert(arguments_.end(), options.arguments.begin(), options.arguments.end());
  argv_ = Pointers(arguments_);
  envp_ = Pointers(environment_);
}

void Exec(const SessionOptions& options, const Command& command, bool inTerminal) {
  if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
    _exit(126);
  }
  if (options.gid) {
    if (setgroups(0, nullptr) != 0 || setgid(*options.gid) != 0) {
      _exit(126);
    }
  }
  if (options.uid && setuid(*options.uid) != 0) {
    _exit(126);
  }
  // After the switch: a parent of another user could not kill its keepers at its death.
  if (inTerminal && !PlaceJob(options.job)) {
    _exit(126);
  }
  execve(command.Argv()[0], command.Argv(), command.Envp());
  _exit(127);
}

namespace {

// A process that only holds a place in the session, and says so on ready (-1: it need
// not). It dies with its parent, holds none of the terminal, so that the terminal ends
// with the program, and lets no signal from the terminal end it first.
[[noreturn]] void HoldPlace(int ready) {
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU}) {
    std::signal(signal, SIG_IGN);
  }
  if (ready >= 0) {
    ssize_t ignored = write(ready, "+", 1);
    (void)ignored;
  }
  close_range(0, ~0U, 0);
  for (;;) {
    pause();
  }
}

// The caller's death kills this child too; false where it is dead already.
bool DieWithParent(pid_t parent) {
  return prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent;
}

}  // namespace

bool PlaceJob(Job job) {
  if (job == Job::SessionLeader) {
    return true;
  }
  int ready[2];
  if (pipe(ready) != 0) {
    return false;
  }
  const pid_t program = getpid();
  const pid_t programGroup = getpgrp();
  const pid_t holder = fork();
  if (holder == 0) {
    if (!DieWithParent(program) || setpgid(0, 0) != 0) {
      _exit(0);
    }
    if (job == Job::Foreground) {
      // Its child joins the program's group, from this other group of the session.
      const pid_t group = getpid();
      if (fork() == 0) {
        if (!DieWithParent(group) || setpgid(0, programGroup) != 0) {
          _exit(0);
        }
        HoldPlace(ready[1]);
      }
      close(ready[1]);
      ready[1] = -1;
    }
    HoldPlace(ready[1]);
  }
  close(ready[1]);
  char mark = 0;
  bool placed = holder > 0 && read(ready[0], &mark, 1) == 1;
  close(ready[0]);
  if (placed && job == Job::OrphanedBackground) {
    placed = tcsetpgrp(STDIN_FILENO, holder) == 0;
  }
  return placed;
}

ExitStatus StatusOf(int wstatus) {
  ExitStatus status;
  if (WIFEXITED(wstatus)) {
    status.exited = true;
    status.code = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    status.signal = WTERMSIG(wstatus);
  }
  return status;
}

std::string Describe(const ExitStatus& status) {
  std::ostringstream text;
  if (status.exited) {
    text << "exit code " << status.code;
  } else if (status.signal != 0) {
    text << "killed by signal " << status.signal;
  } else {
    text << "still running";
  }
  return text.str();
}

}  // namespace child

}  // namespace e2e
