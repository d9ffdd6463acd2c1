#include "e2e/process_wait.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/uio.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace e2e {

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
  if (call[0] == SYS_ppoll) {
    return call[3] == 0;  // no timeout given
  }
#ifdef SYS_poll
  if (call[0] == SYS_poll) {
    return static_cast<int>(call[3]) < 0;
  }
#endif
  return false;
}

// The events of the first descriptor it polls, read from its memory.
bool PollsForOutput(pid_t pid, unsigned long long fds) {
  pollfd first{};
  iovec local{&first, sizeof first};
  iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(fds)), sizeof first};
  return process_vm_readv(pid, &local, 1, &remote, 1, 0) == sizeof first &&
         (first.events & POLLOUT) != 0;
}

}  // namespace

std::optional<IdleReading> ReadIdle(pid_t pid) {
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
  return IdleReading{text + " " + switches, PollsForOutput(pid, call[1])};
}

}  // namespace e2e
