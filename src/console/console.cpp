#include "console/console.h"

#include <algorithm>
#include <csignal>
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

Terminal* terminal = nullptr;
std::uint16_t startupVideoMode = ColorTextMode;
Window window{0, 0, ScreenColumns - 1, ScreenRows - 1};
int cursorColumn = 1;  // absolute, 1-based
int cursorRow = 1;
int pendingScan = NoPendingScan;
bool brightBackground = false;
bool screenShown = false;
bool released = false;  // the terminal is the user's again
ExitHandler exitHandler = nullptr;

void Fill(int left, int top, int right, int bottom, Cell cell) {
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      ScreenBuffer[CellIndex(x + 1, y + 1)] = cell;
    }
  }
}

void ResetScreen() {
  Fill(0, 0, ScreenColumns - 1, ScreenRows - 1, Cell{' ', TerminalStartupAttr});
  window = Window{0, 0, ScreenColumns - 1, ScreenRows - 1};
  cursorColumn = 1;
  cursorRow = 1;
}

void ScrollWindowUp() {
  for (int y = window.top; y < window.bottom; ++y) {
    for (int x = window.left; x <= window.right; ++x) {
      ScreenBuffer[CellIndex(x + 1, y + 1)] = ScreenBuffer[CellIndex(x + 1, y + 2)];
    }
  }
  Fill(window.left, window.bottom, window.right, window.bottom, Cell{' ', CurrentAttr});
}

void LineFeedInWindow() {
  if (cursorRow - 1 < window.bottom) {
    ++cursorRow;
  } else {
    ScrollWindowUp();
  }
}

// A cursor left outside the window (hidden, say) is brought to its nearest cell, so
// that no write lands outside the screen.
void KeepCursorInWindow() {
  cursorColumn = std::clamp(cursorColumn, window.left + 1, window.right + 1);
  cursorRow = std::clamp(cursorRow, window.top + 1, window.bottom + 1);
}

void PutChar(std::uint8_t ch) {
  switch (ch) {
    case Bell:
      terminal->Beep();
      return;
    case Backspace:
      if (cursorColumn - 1 > window.left) {
        --cursorColumn;
      }
      return;
    case LineFeed:
      LineFeedInWindow();
      return;
    case CarriageReturn:
      cursorColumn = window.left + 1;
      return;
    default:
      break;
  }
  ScreenBuffer[CellIndex(cursorColumn, cursorRow)] = Cell{ch, CurrentAttr};
  if (cursorColumn - 1 < window.right) {
    ++cursorColumn;
  } else {
    cursorColumn = window.left + 1;
    LineFeedInWindow();
  }
}

void Present() {
  if (released) {
    return;
  }
  terminal->Show(ScreenBuffer, cursorColumn, cursorRow, brightBackground);
  screenShown = true;
}

void ReleaseTerminal() {
  if (released) {
    return;
  }
  terminal->Release();
  released = true;
}

[[noreturn]] void Exit(int exitCode) {
  if (exitHandler != nullptr) {
    exitHandler(exitCode);
  }
  std::exit(exitCode);
}

[[noreturn]] void EndWithBreak() {
  ReleaseTerminal();
  static constexpr std::uint8_t mark[] = {'^', 'C', CarriageReturn, LineFeed};
  terminal->WriteReleased(mark, sizeof mark);
  Exit(BreakExitCode);
}

// A break or a termination signal noted since the last look ends the program. The note
// stays until the terminal is given back, so that no write of that waits for a terminal
// that has stopped reading.
void TakePendingSignal() {
  int signal = terminal->PendingSignal();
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
  terminal = &device;
  startupVideoMode = device.HasColors() ? ColorTextMode : MonochromeTextMode;
  CurrentAttr = TerminalStartupAttr;
  pendingScan = NoPendingScan;
  brightBackground = false;
  screenShown = false;
  released = false;
  ResetScreen();
}

std::uint16_t StartupVideoMode() { return startupVideoMode; }
Attr StartupAttr() { return TerminalStartupAttr; }
Window CurrentWindow() { return window; }

void SetVideoMode(std::uint16_t mode) {
  ResetScreen();
  CurrentAttr = TerminalStartupAttr;
  DirectToBuffer = true;
  RetraceWait = false;
  if (screenShown && mode == startupVideoMode) {
    ReleaseTerminal();
  }
}

void SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || left > right || top > bottom || right > ScreenColumns ||
      bottom > ScreenRows) {
    return;
  }
  window = Window{left - 1, top - 1, right - 1, bottom - 1};
  cursorColumn = left;
  cursorRow = top;
}

void MoveCursor(int x, int y) {
  if (x < 1 || y < 1 || window.left + x - 1 > window.right || window.top + y - 1 > window.bottom) {
    return;
  }
  cursorColumn = window.left + x;
  cursorRow = window.top + y;
}

int CursorColumn() { return cursorColumn - window.left; }
int CursorRow() { return cursorRow - window.top; }

void ClearWindow() {
  Fill(window.left, window.top, window.right, window.bottom, Cell{' ', CurrentAttr});
  cursorColumn = window.left + 1;
  cursorRow = window.top + 1;
}

// Once the terminal is given back, only the report is left to write: a signal then waits
// for the end, so that the report is never cut.
void WriteText(const ByteString& text) {
  if (released) {
    terminal->WriteReleased(text.Data(), text.Length());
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
  if (pendingScan != NoPendingScan) {
    auto scan = static_cast<std::uint8_t>(pendingScan);
    pendingScan = NoPendingScan;
    return scan;
  }
  // Only a wait needs an up-to-date screen, so a paste is shown once, after its last key.
  // The first screen is shown at once all the same: it is what starts the terminal.
  if (!screenShown || !terminal->KeyWaiting()) {
    Present();
  }
  for (;;) {
    KeyEvent key = terminal->ReadKey();
    TakePendingSignal();
    switch (key.kind) {
      case KeyEvent::Kind::Character:
        return key.code;
      case KeyEvent::Kind::Extended:
        pendingScan = key.code;
        return 0;
      case KeyEvent::Kind::Break:
      case KeyEvent::Kind::Hangup:
        EndWithBreak();
      case KeyEvent::Kind::Interrupted:
        break;
    }
  }
}

bool KeyWaiting() { return pendingScan != NoPendingScan || terminal->KeyWaiting(); }

void PlaceCursor(int column, int row) {
  cursorColumn = column;
  cursorRow = row;
}

std::uint16_t EquipmentList() {
  constexpr std::uint16_t colour80x25 = 0x0020;
  constexpr std::uint16_t monochrome80x25 = 0x0030;
  return terminal->HasColors() ? colour80x25 : monochrome80x25;
}

void SetBrightBackground(bool on) { brightBackground = on; }

void EndProgram(int exitCode) {
  TakePendingSignal();
  if (!released && screenShown) {
    Present();
  }
  ReleaseTerminal();
  Exit(exitCode);
}

void SetExitHandler(ExitHandler handler) { exitHandler = handler; }

}  // namespace console
