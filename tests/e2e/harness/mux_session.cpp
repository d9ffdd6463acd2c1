#include "e2e/harness/mux_session.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <thread>

#include "e2e/harness/process_wait.h"
#include "support/temp_dir.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds PollSlice = 20ms;
// How often a wait for the program's idle state looks at it again.
constexpr std::chrono::milliseconds IdleSlice = 5ms;
constexpr const char* ScreenSessionName = "pelu";
// Typed bytes per command: screen takes no more than about 190 at a time.
constexpr std::size_t TypedPiece = 100;

// Runs the program with its locale and in its folder, as a shell's foreground job, notes
// its process id, and leaves its exit code in a file once it has ended: the pane closes
// with the program.
constexpr const char* ProgramWrapper =
    "status=$1; LANG=$2; LC_ALL=$2; export LANG LC_ALL; cd \"$3\" || exit 126; shift 3; "
    "sh -c 'echo $$ > \"$0\"; exec \"$@\"' \"$status.pid\" \"$@\"; "
    "echo $? > \"$status.part\" && mv \"$status.part\" \"$status\"";

// tmux's send-keys -H takes each byte as a hexadecimal word. screen's stuff reads ^x,
// backslashes and $ in its string: octal escapes give every byte as it is.
std::vector<std::string> TypingCommand(Multiplexer multiplexer, std::string_view bytes) {
  bool tmux = multiplexer == Multiplexer::Tmux;
  std::vector<std::string> command = {tmux ? "send-keys" : "-X", tmux ? "-H" : "stuff"};
  if (!tmux) {
    command.emplace_back();
  }
  char digits[8];
  for (char byte : bytes) {
    std::snprintf(digits, sizeof digits, tmux ? "%02x" : "\\%03o",
                  static_cast<unsigned char>(byte));
    if (tmux) {
      command.emplace_back(digits);
    } else {
      command.back() += digits;
    }
  }
  return command;
}

// A daemon's zombie counts as gone: whoever reaps it may take a while.
bool Alive(pid_t pid) {
  if (pid <= 0 || kill(pid, 0) != 0) {
    return false;
  }
  std::string stat = FileBytes("/proc/" + std::to_string(pid) + "/stat");
  std::size_t name = stat.rfind(')');
  return name == std::string::npos || stat.compare(name, 3, ") Z") != 0;
}

}  // namespace

MuxSession::MuxSession(MuxOptions options)
    : options_(std::move(options)), tool_(MultiplexerPath(options_.multiplexer)) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pelu-mux-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "no folder for the session";
    return;
  }
  folder_ = pattern;
  if (tool_.empty()) {
    ADD_FAILURE() << MissingMultiplexer(options_.multiplexer);
    return;
  }
  if (!Start()) {
    ADD_FAILURE() << Name(options_.multiplexer) << " did not start the program";
  }
}

MuxSession::~MuxSession() {
  End();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

PlainRun MuxSession::Control(std::vector<std::string> arguments) const {
  SessionOptions run;
  run.binary = tool_;
  run.term.clear();
  run.workingDirectory = folder_.string();
  if (options_.multiplexer == Multiplexer::Tmux) {
    arguments.insert(arguments.begin(), {"-S", (folder_ / "tmux").string()});
  } else {
    arguments.insert(arguments.begin(), {"-S", ScreenSessionName});
    run.environment = {"SCREENDIR=" + (folder_ / "screens").string()};
  }
  run.arguments = std::move(arguments);
  return RunWithoutTerminal(run);
}

bool MuxSession::Start() {
  std::string directory =
      options_.workingDirectory.empty() ? folder_.string() : options_.workingDirectory;
  std::string wrapper = ProgramWrapper;
  if (options_.keepScreen) {
    wrapper += "; exec sleep 600";  // the session's end stops it
  }
  std::vector<std::string> program = {"/usr/bin/env"};
  program.insert(program.end(), options_.environment.begin(), options_.environment.end());
  program.insert(program.end(),
                 {"/bin/sh", "-c", wrapper, "sh", (folder_ / "status").string(), options_.locale,
                  directory, PELU_AS_FOREGROUND_JOB, options_.binary});
  program.insert(program.end(), options_.arguments.begin(), options_.arguments.end());
  return options_.multiplexer == Multiplexer::Tmux ? StartTmux(program) : StartScreen(program);
}

bool MuxSession::StartTmux(const std::vector<std::string>& program) {
  // No status line: the pane is the whole window.
  std::vector<std::string> start = {"-f", "/dev/null", "set", "-g", "status", "off", ";"};
  if (options_.extendedKeys) {
    start.insert(start.end(), {"set", "-s", "extended-keys", "always", ";"});
  }
  start.insert(start.end(), {"set", "-g", "default-terminal", options_.term, ";", "new-session"});
  start.insert(start.end(),
               {"-d", "-x", std::to_string(options_.columns), "-y", std::to_string(options_.rows)});
  start.insert(start.end(), program.begin(), program.end());
  PlainRun started = Control(start);
  if (!started.status.exited || started.status.code != 0) {
    ADD_FAILURE() << "tmux: " << started.err;
    return false;
  }
  // A busy machine may answer the first question before the server has settled.
  for (Clock::time_point end = Clock::now() + DefaultTimeout; Clock::now() < end;) {
    PlainRun pid = Control({"display-message", "-p", "#{pid}"});
    server_ = static_cast<pid_t>(std::atoi(pid.out.c_str()));
    if (server_ > 0) {
      return true;
    }
    std::this_thread::sleep_for(10ms);
  }
  ADD_FAILURE() << "tmux: no server pid";
  return false;
}

// A detached screen makes its windows 80x24; one started on a terminal takes that
// terminal's size and keeps it when it is detached. So it starts attached to a
// pseudo-terminal of the size wanted, and is then detached.
bool MuxSession::StartScreen(const std::vector<std::string>& program) {
  std::filesystem::path screens = folder_ / "screens";
  std::filesystem::create_directory(screens);
  std::filesystem::permissions(screens, std::filesystem::perms::owner_all);
  std::filesystem::path config = folder_ / "screenrc";
  WriteFileBytes(config,
                 "startup_message off\ndeflogin off\ndefutf8 on\nterm " + options_.term + "\n");
  SessionOptions attach;
  attach.binary = tool_;
  attach.arguments = {"-c", config.string(), "-S", ScreenSessionName, "-m"};
  attach.arguments.insert(attach.arguments.end(), program.begin(), program.end());
  attach.term = options_.term;
  attach.environment = {"SCREENDIR=" + screens.string()};
  attach.workingDirectory = folder_.string();
  attach.rows = options_.rows;
  attach.columns = options_.columns;
  PtySession attached(attach);
  // Until the server has taken the terminal, a detach finds nothing to detach.
  for (Clock::time_point end = Clock::now() + DefaultTimeout; attached.Running();) {
    if (Clock::now() >= end) {
      ADD_FAILURE() << "screen did not detach\n" << attached.Dump();
      return false;
    }
    static_cast<void>(Control({"-X", "detach"}));
    static_cast<void>(attached.WaitFor([&] { return !attached.Running(); }, "the detach", 100ms));
  }
  for (const auto& entry : std::filesystem::directory_iterator(screens)) {
    server_ = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
  }
  return server_ > 0;
}

// Stops what is left, also a program that did not end with its terminal (a sanitizer's
// exit check can hang when a hang-up comes in the middle of it).
void MuxSession::End() {
  if (tool_.empty() || folder_.empty()) {
    return;
  }
  if (Alive(server_)) {
    static_cast<void>(Control(options_.multiplexer == Multiplexer::Tmux
                                  ? std::vector<std::string>{"kill-server"}
                                  : std::vector<std::string>{"-X", "quit"}));
  }
  pid_t program = static_cast<pid_t>(std::atoi(FileBytes(folder_ / "status.pid").c_str()));
  for (pid_t pid : {server_, program}) {
    for (Clock::time_point end = Clock::now() + 1s; Alive(pid) && Clock::now() < end;) {
      std::this_thread::sleep_for(PollSlice);
    }
    if (Alive(pid)) {
      kill(pid, SIGKILL);
    }
  }
}

bool MuxSession::ReadScreen() {
  if (options_.multiplexer == Multiplexer::Tmux) {
    PlainRun captured = Control({"capture-pane", "-e", "-p"});
    if (!captured.status.exited || captured.status.code != 0) {
      return false;
    }
    screen_ = MuxScreen(captured.out, options_.rows, options_.columns, true);
    return true;
  }
  // The command returns before the file is written: it is complete with its last row.
  std::filesystem::path copy = folder_ / "hardcopy";
  std::error_code ignored;
  std::filesystem::remove(copy, ignored);
  PlainRun done = Control({"-X", "hardcopy", copy.string()});
  if (!done.status.exited || done.status.code != 0) {
    return false;
  }
  for (Clock::time_point end = Clock::now() + 1s; Clock::now() < end;) {
    std::string text = FileBytes(copy);
    if (std::count(text.begin(), text.end(), '\n') >= options_.rows) {
      screen_ = MuxScreen(text, options_.rows, options_.columns, false);
      return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

void MuxSession::Type(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += TypedPiece) {
    PlainRun sent = Control(TypingCommand(options_.multiplexer, bytes.substr(at, TypedPiece)));
    if (!sent.status.exited || sent.status.code != 0) {
      ADD_FAILURE() << "typing failed: " << sent.err;
      return;
    }
  }
}

void MuxSession::PressKeys(const std::vector<std::string>& names) {
  if (options_.multiplexer != Multiplexer::Tmux) {
    ADD_FAILURE() << "only tmux presses keys by name";
    return;
  }
  std::vector<std::string> command = {"send-keys"};
  command.insert(command.end(), names.begin(), names.end());
  PlainRun sent = Control(command);
  EXPECT_TRUE(sent.status.exited && sent.status.code == 0) << "send-keys: " << sent.err;
}

bool MuxSession::Running() {
  if (status_.exited) {
    return false;
  }
  // The server first: the program's code is in its file before its pane closes, so a
  // server seen alive and then no code means the program was still running, and a server
  // gone means that the code read after it is all that will ever come.
  bool serverAlive = Alive(server_);
  std::string code = FileBytes(folder_ / "status");
  if (!code.empty()) {
    status_.exited = true;
    status_.code = std::atoi(code.c_str());
    return false;
  }
  return serverAlive;
}

::testing::AssertionResult MuxSession::WaitUntilIdle(std::chrono::milliseconds timeout) {
  for (Clock::time_point end = Clock::now() + timeout;;) {
    // Two reads of the pane, each a turn of the server's loop, that agree while the program
    // waits for a key and did not wake: the server has shown all that the program wrote.
    std::optional<IdleReading> before = ReadIdle(ProgramPid());
    if (before && ReadScreen()) {
      std::string first = Dump();
      if (ReadScreen() && Dump() == first && ReadIdle(ProgramPid()) == before) {
        return ::testing::AssertionSuccess();
      }
    }
    if (!Running() || Clock::now() >= end) {
      static_cast<void>(ReadScreen());
      return ::testing::AssertionFailure() << "the program never came to wait for a key ("
                                           << (Running() ? "running" : "ended") << ")\n"
                                           << Dump();
    }
    std::this_thread::sleep_for(IdleSlice);
  }
}

::testing::AssertionResult MuxSession::WaitFor(const std::function<bool()>& predicate,
                                               std::string_view what,
                                               std::chrono::milliseconds timeout) {
  for (Clock::time_point end = Clock::now() + timeout;;) {
    bool running = Running();
    // Once the program has ended the server may be gone: the last screen read stands.
    if ((ReadScreen() || !running) && predicate()) {
      return ::testing::AssertionSuccess();
    }
    if (!running || Clock::now() >= end) {
      return ::testing::AssertionFailure()
             << "waited " << (running ? "in vain" : "until the program ended") << " for " << what
             << "\n"
             << Dump();
    }
    std::this_thread::sleep_for(PollSlice);
  }
}

::testing::AssertionResult MuxSession::WaitForText(int column, int row, std::string_view utf8,
                                                   std::chrono::milliseconds timeout) {
  std::string expected(utf8);
  int cells = CellCount(expected);
  return WaitFor(
      [&] { return Text(column, row, cells) == expected; },
      '"' + expected + "\" at (" + std::to_string(column) + ", " + std::to_string(row) + ")",
      timeout);
}

::testing::AssertionResult MuxSession::WaitForExit(std::chrono::milliseconds timeout) {
  for (Clock::time_point end = Clock::now() + timeout; Running();) {
    if (Clock::now() >= end) {
      static_cast<void>(ReadScreen());
      return ::testing::AssertionFailure()
             << "the program did not end within " << timeout.count() << " ms\n"
             << Dump();
    }
    std::this_thread::sleep_for(PollSlice);
  }
  return ::testing::AssertionSuccess();
}

pid_t MuxSession::ProgramPid() const {
  std::string pid = FileBytes(folder_ / "status.pid");
  return pid.empty() ? -1 : static_cast<pid_t>(std::atoi(pid.c_str()));
}

void MuxSession::Signal(int signal) const {
  if (pid_t pid = ProgramPid(); Alive(pid)) {
    kill(pid, signal);
  }
}

std::string MuxSession::PaneFormat(const std::string& format) const {
  PlainRun shown = Control({"display-message", "-p", format});
  std::string text = shown.out;
  text.erase(text.find_last_not_of('\n') + 1);
  return text;
}

std::string MuxSession::Dump() const {
  std::ostringstream text;
  text << Name(options_.multiplexer) << " " << options_.columns << "x" << options_.rows
       << ", TERM=" << options_.term << ", " << options_.locale << "\n";
  for (int row = 1; row <= screen_.Rows(); ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", row);
    text << number << RowText(row) << "\n";
  }
  return text.str();
}

}  // namespace e2e
