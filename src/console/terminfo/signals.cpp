#include "console/terminfo/signals.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace console {
namespace {

// The handlers reach these, so they live at namespace scope.
volatile std::sig_atomic_t noted = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t stopped = 0;
volatile std::sig_atomic_t continued = 0;

// What the crash handler restores, set while the terminal is ours: the handler has no other
// way to reach the session.
volatile std::sig_atomic_t restoreArmed = 0;
int restoreTty = -1;
const char* restoreBytes = nullptr;
int restoreLength = 0;
termios restoreModes{};

// The terminal whose size the resize handler reads, the size last painted, and whether
// another size was seen since: resizes that come while the signal is blocked count as one,
// but each one's size is read.
volatile std::sig_atomic_t sizeTty = -1;
volatile std::sig_atomic_t paintedRows = 0;
volatile std::sig_atomic_t paintedColumns = 0;
volatile std::sig_atomic_t otherSizeSeen = 0;

// The status line's descriptor: the ending handlers write that line too.
volatile std::sig_atomic_t statusFd = -1;

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Signals whose default ends the process without a core, besides the crashes.
constexpr int EndingSignals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM,
                                 SIGVTALRM, SIGPROF, SIGPOLL, SIGSTKFLT, SIGPWR,  SIGXCPU};

extern "C" void OnEnding(int signal) { noted = signal; }
extern "C" void OnResize(int /*signal*/) {
  int savedErrno = errno;
  resized = 1;
  winsize size{};
  if (sizeTty >= 0 && ioctl(sizeTty, TIOCGWINSZ, &size) == 0 &&
      (size.ws_row != paintedRows || size.ws_col != paintedColumns)) {
    otherSizeSeen = 1;
  }
  errno = savedErrno;
}
extern "C" void OnStop(int /*signal*/) { stopped = 1; }
extern "C" void OnContinue(int /*signal*/) { continued = 1; }

void DieOf(int signal) {
  // Dies of the same signal, with its core: the handler is gone, and the faulting
  // instruction runs again or the signal is raised anew.
  std::signal(signal, SIG_DFL);
  raise(signal);
}

extern "C" void OnEndingWithStatus(int signal) {
  WriteSignalStatus(signal);
  DieOf(signal);
}

extern "C" void OnCrash(int signal) {
  if (restoreArmed != 0) {
    restoreArmed = 0;
    ssize_t ignored = write(restoreTty, restoreBytes, static_cast<std::size_t>(restoreLength));
    (void)ignored;
    tcsetattr(restoreTty, TCSANOW, &restoreModes);
  }
  WriteSignalStatus(signal);
  DieOf(signal);
}

void Handle(int signal, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;  // no SA_RESTART: a blocked read or write must come back
  sigaction(signal, &action, nullptr);
}

template <typename Each>
void ForEachEnding(Each each) {
  for (int signal : EndingSignals) {
    each(signal);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    each(signal);
  }
}

template <typename Each>
void ForEachNoted(Each each) {
  ForEachEnding(each);
  for (int signal : {SIGWINCH, SIGTSTP, SIGCONT}) {
    each(signal);
  }
}

bool Take(volatile std::sig_atomic_t& flag) {
  if (flag == 0) {
    return false;
  }
  flag = 0;
  return true;
}

}  // namespace

void InstallSignalHandlers() {
  ForEachEnding([](int signal) { Handle(signal, OnEnding); });
  Handle(SIGWINCH, OnResize);
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
  for (int signal : CrashSignals) {
    Handle(signal, OnCrash, SA_RESETHAND | SA_NODEFER);
  }
  // A reader that went away or a file size limit is a failed write, reported as such.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Whatever the parent left: the kernel's stop at a terminal change in the background is
  // what keeps a background job from drawing.
  std::signal(SIGTTOU, SIG_DFL);
  std::signal(SIGTTIN, SIG_DFL);
  sigset_t unblocked = NotedSignals();
  sigaddset(&unblocked, SIGTTOU);
  sigaddset(&unblocked, SIGTTIN);
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
}

int PendingSignal() { return noted; }
bool EndingSignalPending() { return noted != 0; }

bool TakeResize() { return Take(resized); }

void WatchSize(int tty, int rows, int columns) {
  sizeTty = -1;
  paintedRows = rows;
  paintedColumns = columns;
  otherSizeSeen = 0;
  sizeTty = tty;
}

bool TakeOtherSizeSeen() { return Take(otherSizeSeen); }
bool TakeStop() { return Take(stopped); }
bool TakeContinue() { return Take(continued); }

const sigset_t& NotedSignals() {
  // Built once: every wait for a key blocks them.
  static const sigset_t set = [] {
    sigset_t noted;
    sigemptyset(&noted);
    ForEachNoted([&noted](int signal) { sigaddset(&noted, signal); });
    return noted;
  }();
  return set;
}

void StopByDefaultAction() {
  sigset_t continueSet;
  sigemptyset(&continueSet);
  sigaddset(&continueSet, SIGCONT);
  sigset_t stopSet;
  sigemptyset(&stopSet);
  sigaddset(&stopSet, SIGTSTP);
  sigset_t old;
  sigprocmask(SIG_BLOCK, &continueSet, &old);  // the continue stays pending for the caller
  Handle(SIGTSTP, SIG_DFL);
  sigprocmask(SIG_UNBLOCK, &stopSet, nullptr);
  raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &stopSet, nullptr);
  Handle(SIGTSTP, OnStop);
  stopped = 0;  // the stop just made
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void ForgetContinue() {
  sigset_t continueSet;
  sigemptyset(&continueSet);
  sigaddset(&continueSet, SIGCONT);
  sigset_t old;
  sigprocmask(SIG_BLOCK, &continueSet, &old);
  sigset_t pending;
  if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1) {
    timespec none{};
    sigtimedwait(&continueSet, nullptr, &none);
  }
  continued = 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void SetEmergencyRestore(int tty, const char* bytes, int length, const termios& ttyModes) {
  restoreArmed = 0;
  restoreTty = tty;
  restoreBytes = bytes;
  restoreLength = length;
  restoreModes = ttyModes;
  restoreArmed = 1;
}

void ClearEmergencyRestore() { restoreArmed = 0; }

void SetStatusDescriptor(int fd) { statusFd = fd; }

void WriteStatusLine(const char* line, int length) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  const int fd = statusFd;
  statusFd = -1;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  for (int at = 0; fd >= 0 && at < length;) {
    const ssize_t written = write(fd, line + at, static_cast<std::size_t>(length - at));
    if (written < 0 && errno != EINTR) {
      return;
    }
    at += written > 0 ? static_cast<int>(written) : 0;
  }
}

void WriteSignalStatus(int signal) {
  constexpr char Word[] = "signal ";
  char line[sizeof Word + 12];
  int length = sizeof Word - 1;
  for (int i = 0; i < length; ++i) {
    line[i] = Word[i];
  }
  char digits[12];
  int count = 0;
  for (auto rest = static_cast<unsigned>(signal); count == 0 || rest != 0; rest /= 10) {
    digits[count++] = static_cast<char>('0' + rest % 10);
  }
  while (count > 0) {
    line[length++] = digits[--count];
  }
  line[length++] = '\n';
  WriteStatusLine(line, length);
}

void ReportEndingSignals() {
  ForEachEnding([](int signal) { Handle(signal, OnEndingWithStatus, SA_RESETHAND); });
  for (int signal : CrashSignals) {
    Handle(signal, OnEndingWithStatus, SA_RESETHAND | SA_NODEFER);
  }
  // A status reader that went away makes the line's write fail, not the run.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace console
