#include "e2e/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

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

void Exec(const SessionOptions& options, const Command& command) {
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
  execve(command.Argv()[0], command.Argv(), command.Envp());
  _exit(127);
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
