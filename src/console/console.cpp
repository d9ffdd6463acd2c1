#include "console/console.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "console/control_chars.h"

console::Screen ScreenBuffer{};

namespace console {

Attr CurrentAttr = 0x07;
bool DirectToBuffer = false;
bool RetraceWait = false;

namespace {

constexpr Attr TerminalStartupAttr = 0x07;
constexpr int NoPendingScan = -1;

// The console's own state, in one place: Start sets it afresh.
struct ConsoleState {
  Terminal* terminal = nullptr;
  std::uint16_t startupVideoMode = ColorTextMode;
  Window window{0, 0, ScreenColumns - 1, ScreenRows - 1};
  int cursorColumn = 1;  // absolute, 1-based
  int cursorRow = 1;
  int pendingScan = NoPendingScan;
  bool brightBackground = false;
  bool screenShown = false;
  bool released = false;       // the terminal is the user's again
  RowMarks changed = AllRows;  // rows written since the last show
  ExitHandler exitHandler = nullptr;
};

ConsoleState state;

void Fill(int left, int top, int right, int bottom, Cell cell) {
  MarkChanged(RowsOfRun(top * ScreenColumns, (bottom - top + 1) * ScreenColumns));
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      ScreenBuffer[CellIndex(x + 1, y + 1)] = cell;
    }
  }
}

void ResetScreen() {
  Fill(0, 0, ScreenColumns - 1, ScreenRows - 1, Cell{' ', TerminalStartupAttr});
  state.window = Window{0, 0, ScreenColumns - 1, ScreenRows - 1};
  state.cursorColumn = 1;
  state.cursorRow = 1;
}

void ScrollWindowUp() {
  MarkChanged(RowsOfRun(state.window.top * ScreenColumns,
                        (state.window.bottom - state.window.top + 1) * ScreenColumns));
  for (int y = state.window.top; y < state.window.bottom; ++y) {
    for (int x = state.window.left; x <= state.window.right; ++x) {
      ScreenBuffer[CellIndex(x + 1, y + 1)] = ScreenBuffer[CellIndex(x + 1, y + 2)];
    }
  }
  Fill(state.window.left, state.window.bottom, state.window.right, state.window.bottom,
       Cell{' ', CurrentAttr});
}

void LineFeedInWindow() {
  if (state.cursorRow - 1 < state.window.bottom) {
    ++state.cursorRow;
  } else {
    ScrollWindowUp();
  }
}

// A cursor left outside the window (hidden, say) is brought to its nearest cell, so
// that no write lands outside the screen.
void KeepCursorInWindow() {
  state.cursorColumn =
      std::clamp(state.cursorColumn, state.window.left + 1, state.window.right + 1);
  state.cursorRow = std::clamp(state.cursorRow, state.window.top + 1, state.window.bottom + 1);
}

void PutChar(std::uint8_t ch) {
  switch (ch) {
    case Bell:
      state.terminal->Beep();
      return;
    case Backspace:
      if (state.cursorColumn - 1 > state.window.left) {
        --state.cursorColumn;
      }
      return;
    case LineFeed:
      LineFeedInWindow();
      return;
    case CarriageReturn:
      state.cursorColumn = state.window.left + 1;
      return;
    default:
      break;
  }
  ScreenBuffer[CellIndex(state.cursorColumn, state.cursorRow)] = Cell{ch, CurrentAttr};
  MarkChanged(RowsOfRun(CellIndex(1, state.cursorRow), 1));
  if (state.cursorColumn - 1 < state.window.right) {
    ++state.cursorColumn;
  } else {
    state.cursorColumn = state.window.left + 1;
    LineFeedInWindow();
  }
}

void Present() {
  if (state.released) {
    return;
  }
  state.terminal->Show(ScreenBuffer, state.changed, state.cursorColumn, state.cursorRow,
                       state.brightBackground);
  state.changed = 0;
  state.screenShown = true;
}

void ReleaseTerminal() {
  if (state.released) {
    return;
  }
  state.terminal->Release();
  state.released = true;
}

[[noreturn]] void Exit(int exitCode) {
  if (state.exitHandler != nullptr) {
    state.exitHandler(exitCode);
  }
  std::exit(exitCode);
}

[[noreturn]] void EndWithBreak() {
  ReleaseTerminal();
  static constexpr std::uint8_t mark[] = {'^', 'C', CarriageReturn, LineFeed};
  state.terminal->WriteReleased(mark, sizeof mark);
  Exit(BreakExitCode);
}

// A break or a termination signal noted since the last look ends the program. The note
// stays until the terminal is given back, so that no write of that waits for a terminal
// that has stopped reading.
void TakePendingSignal() {
  int signal = state.terminal->PendingSignal();
  if (signal == 0) {
    return;
  }
  if (signal == SIGINT) {
    EndWithBreak();
  }
  ReleaseTerminal();
  Exit(SignalExitBase + signal);
}

}  // namespace

void Start(Terminal& device) {
  // The exit handler is the tests' and outlasts a start.
  state = ConsoleState{.terminal = &device,
                       .startupVideoMode = device.HasColors() ? ColorTextMode : MonochromeTextMode,
                       .exitHandler = state.exitHandler};
  CurrentAttr = TerminalStartupAttr;
  ResetScreen();
}

std::uint16_t StartupVideoMode() { return state.startupVideoMode; }
Attr StartupAttr() { return TerminalStartupAttr; }
Window CurrentWindow() { return state.window; }

void SetVideoMode(std::uint16_t mode) {
  ResetScreen();
  CurrentAttr = TerminalStartupAttr;
  DirectToBuffer = true;
  RetraceWait = false;
  if (state.screenShown && mode == state.startupVideoMode) {
    ReleaseTerminal();
  }
}

void SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || left > right || top > bottom || right > ScreenColumns ||
      bottom > ScreenRows) {
    return;
  }
  state.window = Window{left - 1, top - 1, right - 1, bottom - 1};
  state.cursorColumn = left;
  state.cursorRow = top;
}

void MoveCursor(int x, int y) {
  if (x < 1 || y < 1 || state.window.left + x - 1 > state.window.right ||
      state.window.top + y - 1 > state.window.bottom) {
    return;
  }
  state.cursorColumn = state.window.left + x;
  state.cursorRow = state.window.top + y;
}

int CursorColumn() { return state.cursorColumn - state.window.left; }
int CursorRow() { return state.cursorRow - state.window.top; }

void ClearWindow() {
  Fill(state.window.left, state.window.top, state.window.right, state.window.bottom,
       Cell{' ', CurrentAttr});
  state.cursorColumn = state.window.left + 1;
  state.cursorRow = state.window.top + 1;
}

// Once the terminal is given back, only the report is left to write: a signal then waits
// for the end, so that the report is never cut.
void WriteText(const ByteString& text) {
  if (state.released) {
    state.terminal->WriteReleased(text.Data(), text.Length());
    return;
  }
  for (int i = 1; i <= text.Length(); ++i) {
    KeepCursorInWindow();
    PutChar(text.At(i));
  }
  TakePendingSignal();
}

void WriteLine(const ByteString& text) { WriteText(text + ByteString("\r\n")); }

std::uint8_t ReadKeyChar() {
  TakePendingSignal();
  if (state.pendingScan != NoPendingScan) {
    auto scan = static_cast<std::uint8_t>(state.pendingScan);
    state.pendingScan = NoPendingScan;
    return scan;
  }
  // Only a wait needs an up-to-date screen, so a paste is shown once, after its last key.
  // The first screen is shown at once all the same: it is what starts the terminal.
  if (!state.screenShown || !state.terminal->KeyWaiting()) {
    Present();
  }
  for (;;) {
    KeyEvent key = state.terminal->ReadKey();
    TakePendingSignal();
    switch (key.kind) {
      case KeyEvent::Kind::Character:
        return key.code;
      case KeyEvent::Kind::Extended:
        state.pendingScan = key.code;
        return 0;
      case KeyEvent::Kind::Break:
      case KeyEvent::Kind::Hangup:
        EndWithBreak();
      case KeyEvent::Kind::Interrupted:
        break;
    }
  }
}

bool KeyWaiting() { return state.pendingScan != NoPendingScan || state.terminal->KeyWaiting(); }

void PlaceCursor(int column, int row) {
  state.cursorColumn = column;
  state.cursorRow = row;
}

void MarkChanged(RowMarks rows) { state.changed |= rows; }

std::uint16_t EquipmentList() {
  constexpr std::uint16_t colour80x25 = 0x0020;
  constexpr std::uint16_t monochrome80x25 = 0x0030;
  return state.terminal->HasColors() ? colour80x25 : monochrome80x25;
}

void SetBrightBackground(bool on) { state.brightBackground = on; }

void EndProgram(int exitCode) {
  TakePendingSignal();
  if (!state.released && state.screenShown) {
    Present();
  }
  ReleaseTerminal();
  Exit(exitCode);
}

void EndWithoutTerminal(const char* problem) {
  ReportProblem(problem);
  EndProgram(NoTerminalExitCode);
}

void SetExitHandler(ExitHandler handler) { state.exitHandler = handler; }

namespace {
ProblemReporter problemReporter = nullptr;
}  // namespace

void SetProblemReporter(ProblemReporter reporter) { problemReporter = reporter; }

void ReportProblem(const char* problem) {
  if (problemReporter != nullptr) {
    problemReporter(problem);
  } else {
    std::fprintf(stderr, "pelu-id: %s\n", problem);
  }
}

}  // namespace console
