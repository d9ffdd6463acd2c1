#include "e2e/harness/process_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace e2e {

namespace {

// What could be read: the read of a process that ends meanwhile fails (ESRCH), which the
// stream reports by throwing.
std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    text.clear();
  }
  return text;
}

// The value of a line "Name:\tvalue" of /proc/PID/status.
std::string StatusField(const std::string& status, const std::string& name) {
  std::istringstream lines(status);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(name + ":", 0) == 0) {
      std::size_t value = line.find_first_not_of(" \t", name.size() + 1);
      return value == std::string::npos ? std::string() : line.substr(value);
    }
  }
  return {};
}

bool NoneSet(const std::string& mask) { return mask.find_first_not_of('0') == std::string::npos; }

// /proc/PID/syscall: the number and the arguments of the call the process is blocked in.
std::vector<unsigned long long> BlockedCall(const std::string& text) {
  std::istringstream fields(text);
  std::vector<unsigned long long> values;
  for (std::string field; fields >> field;) {
    try {
      values.push_back(std::stoull(field, nullptr, 0));
    } catch (const std::exception&) {
      return {};  // "running", say
    }
  }
  return values;
}

bool WithoutTimeout(const std::vector<unsigned long long>& call) {
  if (call.size() < 4) {
    return false;
  }
  switch (call[0]) {
    case SYS_ppoll:
      return call[3] == 0;  // no timeout given
    case SYS_pselect6:
      return call.size() > 5 && call[5] == 0;
    case SYS_read:  // a blocking read of a key
      return true;
    case SYS_wait4:  // a wrapper (strace, a meter) waiting for the program it started
      return (call[3] & WNOHANG) == 0;
    case SYS_waitid:
      return (call[4] & WNOHANG) == 0;
#ifdef SYS_poll
    case SYS_poll:
      return static_cast<int>(call[3]) < 0;
    case SYS_select:
      return call.size() > 5 && call[5] == 0;
    case SYS_pause:
      return true;
#endif
    default:
      return false;
  }
}

// The events of the first descriptor it polls, read from its memory.
bool PollsForOutput(pid_t pid, unsigned long long fds) {
  int memory = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (memory < 0) {
    return false;
  }
  pollfd first{};
  bool read = pread(memory, &first, sizeof first, static_cast<off_t>(fds)) == sizeof first;
  close(memory);
  return read && (first.events & POLLOUT) != 0;
}

std::optional<IdleReading> ReadOneIdle(pid_t pid) {
  std::string base = "/proc/" + std::to_string(pid);
  std::string status = FileText(base + "/status");
  std::string state = StatusField(status, "State");
  if (state.empty() || state[0] == 'Z' || state[0] == 'X') {
    return IdleReading{"ended"};
  }
  std::string switches = StatusField(status, "voluntary_ctxt_switches") + "/" +
                         StatusField(status, "nonvoluntary_ctxt_switches");
  if (state[0] == 'T' || state[0] == 't') {
    return IdleReading{"stopped " + switches};
  }
  if (state[0] != 'S' || !NoneSet(StatusField(status, "SigPnd")) ||
      !NoneSet(StatusField(status, "ShdPnd"))) {
    return std::nullopt;
  }
  std::string text = FileText(base + "/syscall");
  std::vector<unsigned long long> call = BlockedCall(text);
  if (!WithoutTimeout(call)) {
    return std::nullopt;
  }
  bool polls = call[0] == SYS_ppoll;
#ifdef SYS_poll
  polls = polls || call[0] == SYS_poll;
#endif
  return IdleReading{text + " " + switches, polls && PollsForOutput(pid, call[1])};
}

}  // namespace

std::optional<IdleReading> ReadIdle(pid_t pid) {
  std::optional<IdleReading> reading = ReadOneIdle(pid);
  std::string base = "/proc/" + std::to_string(pid);
  std::istringstream children(FileText(base + "/task/" + std::to_string(pid) + "/children"));
  for (pid_t child = 0; reading && children >> child;) {
    std::optional<IdleReading> own = ReadIdle(child);
    if (!own) {
      return std::nullopt;
    }
    reading->state += "; " + own->state;
    reading->waitsToWrite = reading->waitsToWrite || own->waitsToWrite;
  }
  return reading;
}

}  // namespace e2e
