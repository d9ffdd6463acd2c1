#pragma once

// The program as a child process: what it is started with and how it ended, and the steps
// that start it, the same in a terminal and without one.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds DefaultTimeout = 5s;

struct ExitStatus {
  bool exited = false;  // ended by exit(): code is valid
  int code = -1;
  int signal = 0;  // ended by this signal
};

// Where the program stands among the jobs on its terminal.
enum class Job {
  // The foreground job of a shell: its process group has a member whose parent is in
  // another group of the session, so the kernel carries out stops by SIGTSTP, SIGTTIN and
  // SIGTTOU instead of dropping them as it does in an orphaned group.
  Foreground,
  // Another group holds the foreground, and no shell is there to hand it over: the
  // kernel answers a change of the terminal with EIO.
  OrphanedBackground,
  // The terminal's own first program (ssh -t host pelu-id, a multiplexer's pane command):
  // no shell could continue a stop, so the kernel drops SIGTSTP, SIGTTIN and SIGTTOU.
  SessionLeader,
};

struct SessionOptions {
  std::vector<std::string> arguments;    // after the program name
  std::string term = "xterm-256color";   // empty: TERM is not set
  std::string locale = "C.UTF-8";        // LANG and LC_ALL; empty: neither is set
  std::optional<bool> utf8Terminal;      // whether the terminal takes UTF-8; unset: as the locale
  std::vector<std::string> environment;  // more "NAME=value"; only PATH is inherited
  std::string workingDirectory;          // empty: the current one
  int rows = 25;
  int columns = 80;
  std::optional<uid_t> uid;  // run as another user (the test must be root)
  std::optional<gid_t> gid;
  std::string binary = PELU_ID_BINARY;
  Job job = Job::Foreground;  // in a terminal only
  // In a terminal only: the test keeps the open file description that the program gets
  // as its standard input, output and error, as a shell shares it with its jobs.
  bool shareTerminal = false;
  // In a terminal only: changes the terminal's modes before the program starts.
  std::function<void(termios&)> adjustModes;
};

// The process is stopped (by SIGSTOP, say), as /proc shows it.
bool ProcessStopped(pid_t pid);

namespace child {

using Clock = std::chrono::steady_clock;

// The longest a read of the child's output waits before it looks at the child again.
inline constexpr std::chrono::milliseconds PollSlice = 50ms;

// The command line and the environment as execve takes them, built before the fork.
class Command {
 public:
  explicit Command(const SessionOptions& options);
  // The pointers point into the strings.
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  [[nodiscard]] char* const* Argv() const { return argv_.data(); }
  [[nodiscard]] char* const* Envp() const { return envp_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// In the child, after fork: only async-signal-safe calls from here on.
// In a terminal, the program's place among the jobs is made first (PlaceJob).
[[noreturn]] void Exec(const SessionOptions& options, const Command& command,
                       bool inTerminal = false);
// In the child on the terminal, before Exec: the processes that give its process group
// that place, gone with it and holding no descriptor. False where they cannot be made.
bool PlaceJob(Job job);

ExitStatus StatusOf(int wstatus);
// "exit code 3", "killed by signal 9", "still running".
std::string Describe(const ExitStatus& status);

}  // namespace child

}  // namespace e2e
