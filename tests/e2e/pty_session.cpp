#include "e2e/pty_session.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace e2e {

using Clock = std::chrono::steady_clock;

namespace {

constexpr std::chrono::milliseconds PollSlice = 50ms;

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

// In the child, after fork: only async-signal-safe calls from here on.
[[noreturn]] void ExecChild(const SessionOptions& options, char* const* argv, char* const* envp) {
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
  execve(argv[0], argv, envp);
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

int ColorIndex(const VTermColor& color, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) {
    return DefaultColor;
  }
  return VTERM_COLOR_IS_INDEXED(&color) ? color.indexed.idx : RgbColor;
}

}  // namespace

std::string Utf8(char32_t ch) {
  std::string text;
  auto c = static_cast<std::uint32_t>(ch);
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

struct VTermHooks {
  static void Output(const char* bytes, std::size_t length, void* user) {
    static_cast<PtySession*>(user)->SendToChild(bytes, length);
  }
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      session->cursorVisible_ = value->boolean != 0;
    } else if (prop == VTERM_PROP_ALTSCREEN) {
      session->altScreen_ = value->boolean != 0;
    }
    return 1;
  }
};

namespace {
const VTermScreenCallbacks ScreenCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = VTermHooks::TermProp,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};
}  // namespace

PtySession::PtySession(SessionOptions options) : rows_(options.rows), columns_(options.columns) {
  vt_ = vterm_new(rows_, columns_);
  std::string locale = options.locale;
  std::transform(locale.begin(), locale.end(), locale.begin(), ::tolower);
  bool utf8 = locale.find("utf-8") != std::string::npos || locale.find("utf8") != std::string::npos;
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  vterm_output_set_callback(vt_, VTermHooks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &ScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  std::vector<std::string> args{options.binary};
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> environment = Environment(options);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(environment);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  // openpty, fork and login_tty are forkpty taken apart, to read the modes the terminal
  // has before the child can change them.
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return;
  }
  tcgetattr(slave, &initialModes_);
  child_ = fork();
  if (child_ == 0) {
    close(master_);
    if (login_tty(slave) != 0) {
      _exit(126);
    }
    ExecChild(options, argv.data(), envp.data());
  }
  close(slave);
  if (child_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return;
  }
  masterOpen_ = true;
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  if (child_ > 0 && !status_.exited && status_.signal == 0) {
    kill(child_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) {
    close(master_);
  }
  vterm_free(vt_);
}

void PtySession::Feed(const char* bytes, std::size_t length) {
  output_.append(bytes, length);
  vterm_input_write(vt_, bytes, length);
  vterm_screen_flush_damage(screen_);
}

void PtySession::SendToChild(const char* bytes, std::size_t length) {
  while (length > 0 && master_ >= 0) {
    ssize_t written = write(master_, bytes, length);
    if (written < 0) {
      if (errno == EAGAIN || errno == EINTR) {
        pollfd out{master_, POLLOUT, 0};
        poll(&out, 1, static_cast<int>(PollSlice.count()));
        continue;
      }
      ADD_FAILURE() << "writing to the terminal: " << std::strerror(errno);
      return;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void PtySession::Reap(bool block) {
  if (child_ <= 0 || status_.exited || status_.signal != 0) {
    return;
  }
  int wstatus = 0;
  pid_t done = waitpid(child_, &wstatus, block ? 0 : WNOHANG);
  if (done == child_) {
    status_ = StatusOf(wstatus);
  }
}

bool PtySession::Running() {
  Reap(false);
  return child_ > 0 && !status_.exited && status_.signal == 0;
}

bool PtySession::Stopped() {
  if (!Running()) {
    return false;
  }
  int wstatus = 0;
  if (!stopped_ && waitpid(child_, &wstatus, WNOHANG | WUNTRACED) == child_) {
    if (WIFSTOPPED(wstatus)) {
      stopped_ = true;
    } else {
      status_ = StatusOf(wstatus);
    }
  }
  return stopped_ && Running();
}

// Reads what the child wrote, waiting at most the given time for the first bytes.
void PtySession::Pump(std::chrono::milliseconds wait) {
  if (!masterOpen_) {
    Reap(false);
    return;
  }
  pollfd in{master_, POLLIN, 0};
  int ready = poll(&in, 1, static_cast<int>(wait.count()));
  if (ready <= 0) {
    Reap(false);
    return;
  }
  char buffer[4096];
  for (;;) {
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      Feed(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
      break;
    }
    masterOpen_ = false;  // EIO or end: every holder of the terminal has gone
    break;
  }
  Reap(false);
}

::testing::AssertionResult PtySession::WaitFor(const std::function<bool()>& predicate,
                                               std::string_view what,
                                               std::chrono::milliseconds timeout) {
  Clock::time_point end = Clock::now() + timeout;
  for (;;) {
    if (predicate()) {
      return ::testing::AssertionSuccess();
    }
    Clock::time_point now = Clock::now();
    bool ended = !masterOpen_ && !Running();
    if (ended && predicate()) {
      return ::testing::AssertionSuccess();  // the end was what it waited for
    }
    if (now >= end || ended) {
      return ::testing::AssertionFailure()
             << "waited " << (ended ? "until the program ended" : "in vain") << " for " << what
             << " (" << Describe(status_) << ")\n"
             << Dump();
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
    Pump(std::min(left, PollSlice));
  }
}

::testing::AssertionResult PtySession::WaitForText(int column, int row, std::string_view utf8,
                                                   std::chrono::milliseconds timeout) {
  std::string expected(utf8);
  std::ostringstream what;
  what << '"' << expected << "\" at (" << column << ", " << row << ")";
  // The length in cells: one per code point.
  int cells = 0;
  for (char c : expected) {
    cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return WaitFor([&] { return Text(column, row, cells) == expected; }, what.str(), timeout);
}

::testing::AssertionResult PtySession::WaitForScreenText(std::string_view utf8,
                                                         std::chrono::milliseconds timeout) {
  std::string expected(utf8);
  return WaitFor([&] { return ScreenContains(expected); }, '"' + expected + "\" on the screen",
                 timeout);
}

::testing::AssertionResult PtySession::StaysQuiet(std::chrono::milliseconds period) {
  std::size_t before = output_.size();
  Clock::time_point end = Clock::now() + period;
  for (Clock::time_point now = Clock::now(); masterOpen_ && now < end && output_.size() == before;
       now = Clock::now()) {
    Pump(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(end - now), PollSlice));
  }
  if (output_.size() == before) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the program wrote " << output_.size() - before
                                       << " bytes where nothing should change\n"
                                       << Dump();
}

::testing::AssertionResult PtySession::WaitForExit(std::chrono::milliseconds timeout) {
  Clock::time_point end = Clock::now() + timeout;
  while (masterOpen_ || Running()) {
    Clock::time_point now = Clock::now();
    if (now >= end) {
      return ::testing::AssertionFailure()
             << "the program did not end within " << timeout.count() << " ms\n"
             << Dump();
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
    Pump(std::min(left, PollSlice));
    if (!masterOpen_ && Running()) {
      // The terminal is closed (hung up, say) but the child lives on: wait for it alone.
      pollfd none{-1, 0, 0};
      poll(&none, 1, static_cast<int>(std::min(left, 10ms).count()));
    }
  }
  return ::testing::AssertionSuccess();
}

CellView PtySession::Cell(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  CellView view{};
  view.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  view.fg = ColorIndex(cell.fg, true);
  view.bg = ColorIndex(cell.bg, false);
  view.reverse = cell.attrs.reverse != 0;
  view.bold = cell.attrs.bold != 0;
  return view;
}

std::string PtySession::Text(int column, int row, int length) const {
  std::string text;
  for (int x = column; x < column + length && x <= columns_; ++x) {
    text += Utf8(Cell(x, row).ch);
  }
  return text;
}

std::string PtySession::RowText(int row) const {
  std::u32string cells;
  for (int x = 1; x <= columns_; ++x) {
    cells += Cell(x, row).ch;
  }
  while (!cells.empty() && cells.back() == U' ') {
    cells.pop_back();
  }
  std::string text;
  for (char32_t ch : cells) {
    text += Utf8(ch);
  }
  return text;
}

bool PtySession::ScreenContains(std::string_view utf8) const {
  for (int row = 1; row <= rows_; ++row) {
    if (RowText(row).find(utf8) != std::string::npos) {
      return true;
    }
  }
  return false;
}

int PtySession::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int PtySession::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

std::string PtySession::Dump() const {
  std::ostringstream text;
  text << "screen " << columns_ << "x" << rows_ << (altScreen_ ? ", alternate" : ", normal")
       << ", cursor at (" << CursorColumn() << ", " << CursorRow() << ") "
       << (cursorVisible_ ? "visible" : "hidden") << ", " << output_.size() << " bytes written\n";
  for (int row = 1; row <= rows_; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", row);
    text << number << RowText(row) << "\n";
  }
  return text.str();
}

std::string PtySession::ColorDump() const {
  auto digit = [](int color) {
    if (color == DefaultColor) {
      return '.';
    }
    if (color < 0 || color > 15) {
      return '*';
    }
    return "0123456789abcdef"[color];
  };
  std::ostringstream text;
  text << "foreground and background per row\n";
  for (int row = 1; row <= rows_; ++row) {
    std::string fg;
    std::string bg;
    for (int x = 1; x <= columns_; ++x) {
      CellView cell = Cell(x, row);
      fg += digit(cell.fg);
      bg += digit(cell.bg);
    }
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", row);
    text << number << fg << "  " << bg << "\n";
  }
  return text.str();
}

termios PtySession::Modes() const {
  termios modes{};
  tcgetattr(master_, &modes);
  return modes;
}

::testing::AssertionResult SameModes(const termios& expected, const termios& actual) {
  if (expected.c_iflag == actual.c_iflag && expected.c_oflag == actual.c_oflag &&
      expected.c_cflag == actual.c_cflag && expected.c_lflag == actual.c_lflag &&
      expected.c_cc[VMIN] == actual.c_cc[VMIN] && expected.c_cc[VTIME] == actual.c_cc[VTIME]) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << std::hex << "terminal modes differ: iflag " << expected.c_iflag << " / "
         << actual.c_iflag << ", oflag " << expected.c_oflag << " / " << actual.c_oflag
         << ", cflag " << expected.c_cflag << " / " << actual.c_cflag << ", lflag "
         << expected.c_lflag << " / " << actual.c_lflag;
}

void PtySession::Type(std::string_view bytes) { SendToChild(bytes.data(), bytes.size()); }

void PtySession::Press(Key key) {
  switch (key) {
    case Key::Up:
      vterm_keyboard_key(vt_, VTERM_KEY_UP, VTERM_MOD_NONE);
      break;
    case Key::Down:
      vterm_keyboard_key(vt_, VTERM_KEY_DOWN, VTERM_MOD_NONE);
      break;
    case Key::Left:
      vterm_keyboard_key(vt_, VTERM_KEY_LEFT, VTERM_MOD_NONE);
      break;
    case Key::Right:
      vterm_keyboard_key(vt_, VTERM_KEY_RIGHT, VTERM_MOD_NONE);
      break;
    case Key::Home:
      vterm_keyboard_key(vt_, VTERM_KEY_HOME, VTERM_MOD_NONE);
      break;
    case Key::End:
      vterm_keyboard_key(vt_, VTERM_KEY_END, VTERM_MOD_NONE);
      break;
    case Key::PageUp:
      vterm_keyboard_key(vt_, VTERM_KEY_PAGEUP, VTERM_MOD_NONE);
      break;
    case Key::PageDown:
      vterm_keyboard_key(vt_, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE);
      break;
    case Key::Insert:
      vterm_keyboard_key(vt_, VTERM_KEY_INS, VTERM_MOD_NONE);
      break;
    case Key::Delete:
      vterm_keyboard_key(vt_, VTERM_KEY_DEL, VTERM_MOD_NONE);
      break;
    case Key::Enter:
      vterm_keyboard_key(vt_, VTERM_KEY_ENTER, VTERM_MOD_NONE);
      break;
    case Key::Escape:
      vterm_keyboard_key(vt_, VTERM_KEY_ESCAPE, VTERM_MOD_NONE);
      break;
    case Key::Backspace:
      vterm_keyboard_key(vt_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE);
      break;
    case Key::Tab:
      vterm_keyboard_key(vt_, VTERM_KEY_TAB, VTERM_MOD_NONE);
      break;
    default: {
      int number = static_cast<int>(key) - static_cast<int>(Key::F1) + 1;
      vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(number)), VTERM_MOD_NONE);
      break;
    }
  }
}

void PtySession::Signal(int signal) {
  if (Running()) {
    kill(child_, signal);
    stopped_ = stopped_ && signal != SIGCONT;
  }
}

void PtySession::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel sends SIGWINCH to the terminal's foreground process group.
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::HangUp() {
  if (master_ >= 0) {
    Pump(0ms);
    close(master_);
    master_ = -1;
    masterOpen_ = false;
  }
}

// The terminal's other side, as any program on it opens it; -1 when it is gone.
int PtySession::OpenSlave() const {
  char name[64];
  if (master_ < 0 || ptsname_r(master_, name, sizeof name) != 0) {
    return -1;
  }
  return open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
}

void PtySession::WriteAsOtherProgram(std::string_view bytes) {
  int slave = OpenSlave();
  if (slave < 0) {
    ADD_FAILURE() << "the terminal cannot be opened: " << std::strerror(errno);
    return;
  }
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t written = write(slave, bytes.data() + done, bytes.size() - done);
    if (written <= 0) {
      ADD_FAILURE() << "writing as another program: " << std::strerror(errno);
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  close(slave);
}

void PtySession::SetModes(const termios& modes) {
  if (tcsetattr(master_, TCSANOW, &modes) != 0) {
    ADD_FAILURE() << "tcsetattr: " << std::strerror(errno);
  }
}

void PtySession::FlowControl(int action) {
  int slave = OpenSlave();
  if (slave < 0 || tcflow(slave, action) != 0) {
    ADD_FAILURE() << "tcflow: " << std::strerror(errno);
  }
  if (slave >= 0) {
    close(slave);
  }
}

void PtySession::StopOutput() { FlowControl(TCOOFF); }
void PtySession::ResumeOutput() { FlowControl(TCOON); }

bool ProcessStopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t after = text.rfind(") ");
  return after != std::string::npos && after + 2 < text.size() &&
         (text[after + 2] == 'T' || text[after + 2] == 't');
}

PlainRun RunWithoutTerminal(const SessionOptions& options, std::chrono::milliseconds timeout) {
  PlainRun run;
  std::vector<std::string> args{options.binary};
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> environment = Environment(options);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(environment);
  int out[2];
  int err[2];
  // Closed at exec, so that a daemon the child starts (a tmux server) does not hold them.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return run;
  }
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(err[0]);
    ExecChild(options, argv.data(), envp.data());
  }
  close(out[1]);
  close(err[1]);
  Clock::time_point end = Clock::now() + timeout;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0 && Clock::now() < end) {
    if (poll(fds, 2, static_cast<int>(PollSlice.count())) <= 0) {
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) {
        continue;
      }
      char buffer[1024];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int wstatus = 0;
  bool reaped = false;
  while (!reaped && Clock::now() < end) {
    reaped = waitpid(child, &wstatus, WNOHANG) == child;
    if (!reaped) {
      pollfd none{-1, 0, 0};
      poll(&none, 1, 10);
    }
  }
  if (!reaped) {
    kill(child, SIGKILL);
    waitpid(child, &wstatus, 0);
    ADD_FAILURE() << "the program did not end within " << timeout.count() << " ms";
  }
  run.status = StatusOf(wstatus);
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) {
      close(fd.fd);
    }
  }
  return run;
}

}  // namespace e2e
