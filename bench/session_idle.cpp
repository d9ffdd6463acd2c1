#include "bench/session_idle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

namespace bench {
namespace {

namespace fs = std::filesystem;

// Empty where the process has gone meanwhile (a read of its files then fails).
std::string FileText(const fs::path& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return text;
  }
  char buffer[4096];
  for (ssize_t got = 0; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return text;
}

// The fields of /proc/PID/stat after the command's name, which may hold spaces.
std::istringstream StatFields(const fs::path& task) {
  std::string stat = FileText(task / "stat");
  std::size_t nameEnd = stat.rfind(')');
  return std::istringstream(nameEnd == std::string::npos ? std::string()
                                                         : stat.substr(nameEnd + 1));
}

std::optional<pid_t> ProcessNumber(const fs::path& entry) {
  pid_t pid = 0;
  const std::string name = entry.filename().string();
  if (std::sscanf(name.c_str(), "%d", &pid) != 1 || std::to_string(pid) != name) {
    return std::nullopt;
  }
  return pid;
}

// Each thread of the process asleep, with the number of times it was given the processor;
// nothing while one of them runs.
std::optional<std::string> ThreadsAsleep(pid_t pid) {
  std::string reading;
  std::error_code error;
  for (const fs::directory_entry& task :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    char state = '?';
    StatFields(task.path()) >> state;
    if (state != 'S' && state != 'Z' && state != 'X') {
      return std::nullopt;
    }
    std::istringstream schedule(FileText(task.path() / "schedstat"));
    std::string onCpu;
    std::string waited;
    std::string slices;
    schedule >> onCpu >> waited >> slices;
    reading += " " + task.path().filename().string() + ":" + slices;
  }
  return reading;
}

std::vector<pid_t> SessionMembers(pid_t leader) {
  std::vector<pid_t> members;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    std::optional<pid_t> pid = ProcessNumber(entry.path());
    if (!pid) {
      continue;
    }
    char state = '?';
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
    StatFields(entry.path()) >> state >> parent >> group >> session;
    if (session == leader) {
      members.push_back(*pid);
    }
  }
  return members;
}

}  // namespace

bool EndSession(pid_t leader, std::chrono::milliseconds timeout) {
  kill(-leader, SIGKILL);
  for (auto end = std::chrono::steady_clock::now() + timeout; !SessionMembers(leader).empty();) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a look at /proc, no event
  }
  return true;
}

pid_t WineServer(const std::string& prefix) {
  struct stat folder {};
  if (stat(prefix.c_str(), &folder) != 0) {
    return -1;
  }
  char name[64];
  std::snprintf(name, sizeof name, "server-%llx-%llx",
                static_cast<unsigned long long>(folder.st_dev),
                static_cast<unsigned long long>(folder.st_ino));
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    std::optional<pid_t> pid = ProcessNumber(entry.path());
    if (pid && fs::read_symlink(entry.path() / "cwd", error).filename() == name) {
      return *pid;
    }
  }
  return -1;
}

// The cheap looks first: the whole of /proc is read only when the leader and the server
// are both asleep.
std::optional<e2e::IdleReading> ReadSessionIdle(pid_t leader, pid_t server) {
  e2e::IdleReading all;
  if (server > 0) {
    std::optional<std::string> threads = ThreadsAsleep(server);
    if (!threads) {
      return std::nullopt;
    }
    all.state = "server" + *threads + "; ";
  }
  if (!e2e::ReadIdle(leader)) {
    return std::nullopt;
  }
  for (pid_t pid : SessionMembers(leader)) {
    std::optional<e2e::IdleReading> own = e2e::ReadIdle(pid);
    std::optional<std::string> threads = ThreadsAsleep(pid);
    if (!own || !threads) {
      return std::nullopt;
    }
    all.state += std::to_string(pid) + ": " + own->state + *threads + "; ";
    all.waitsToWrite = all.waitsToWrite || own->waitsToWrite;
  }
  return all;
}

}  // namespace bench
