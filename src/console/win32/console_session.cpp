#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "console/backend.h"
#include "console/console.h"
#include "console/control_chars.h"
#include "console/cp437.h"
#include "console/resize_settle.h"
#include "console/translatable.h"
#include "console/win32/console_cells.h"
#include "console/win32/console_modes.h"
#include "console/win32/control_events.h"
#include "console/win32/key_mapping.h"
#include "console/win32/pty_pipe.h"
#include "console/win32/window_fit.h"

namespace console {
namespace {

using win32::ConsoleCells;
using win32::ConsoleGeometry;

static_assert(win32::vk::Cancel == VK_CANCEL && win32::vk::Back == VK_BACK &&
              win32::vk::Escape == VK_ESCAPE && win32::vk::PageUp == VK_PRIOR &&
              win32::vk::PageDown == VK_NEXT && win32::vk::End == VK_END &&
              win32::vk::Home == VK_HOME && win32::vk::Left == VK_LEFT && win32::vk::Up == VK_UP &&
              win32::vk::Right == VK_RIGHT && win32::vk::Down == VK_DOWN &&
              win32::vk::Insert == VK_INSERT && win32::vk::Delete == VK_DELETE &&
              win32::vk::F1 == VK_F1 && win32::vk::F12 == VK_F12 && win32::vk::Menu == VK_MENU);
static_assert(win32::key_state::RightAlt == RIGHT_ALT_PRESSED &&
              win32::key_state::LeftAlt == LEFT_ALT_PRESSED &&
              win32::key_state::RightCtrl == RIGHT_CTRL_PRESSED &&
              win32::key_state::LeftCtrl == LEFT_CTRL_PRESSED);
static_assert(sizeof(win32::ConsoleCell) == sizeof(CHAR_INFO));
namespace modes = win32::console_modes;
static_assert(modes::WindowInput == ENABLE_WINDOW_INPUT &&
              modes::InsertMode == ENABLE_INSERT_MODE &&
              modes::QuickEditMode == ENABLE_QUICK_EDIT_MODE &&
              modes::ExtendedFlags == ENABLE_EXTENDED_FLAGS);

enum class State : std::uint8_t { Idle, Shown, Notice, Released };

class ConsoleSession final : public Terminal {
 public:
  bool Probe(const char*& problem);

  [[nodiscard]] bool HasColors() const override { return true; }
  void Show(const Screen& screen, RowMarks changed, int cursorColumn, int cursorRow,
            bool brightBackground) override;
  void Beep() override;
  KeyEvent ReadKey() override;
  bool KeyWaiting() override;
  [[nodiscard]] int PendingSignal() const override { return win32::control_events::Pending(); }
  void Release() override;
  void WriteReleased(const std::uint8_t* text, int length) override;

 private:
  [[nodiscard]] bool Taken() const { return state_ == State::Shown || state_ == State::Notice; }
  void Take();
  void Draw();
  void ShowCursor(bool visible);
  std::optional<KeyEvent> Take(const INPUT_RECORD& record);
  void WaitForSettledSize();

  State state_ = State::Idle;
  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE userOutput_ = INVALID_HANDLE_VALUE;
  HANDLE screenBuffer_ = INVALID_HANDLE_VALUE;
  DWORD userInputMode_ = 0;
  // What the console asked for last, drawn again after a resize.
  ConsoleCells cells_{};
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
  ResizeSettle resize_;
  TerminalSize painted_{};
  // A key held down comes once with a repeat count.
  KeyEvent repeated_{};
  WORD repeatsLeft_ = 0;
};

// MSYS2's and Cygwin's terminals without ConPTY: standard input is their pty's pipe, and
// the console behind it is hidden, so a form there would wait where nobody sees it.
bool OnHiddenConsole() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (GetFileType(input) != FILE_TYPE_PIPE) {
    return false;
  }
  alignas(FILE_NAME_INFO) std::uint8_t name[sizeof(FILE_NAME_INFO) + MAX_PATH * sizeof(WCHAR)];
  if (GetFileInformationByHandleEx(input, FileNameInfo, name, sizeof name) == 0) {
    return false;
  }
  const auto* info = reinterpret_cast<const FILE_NAME_INFO*>(name);
  return win32::IsCygwinPtyPipe(std::u16string_view(
      reinterpret_cast<const char16_t*>(info->FileName), info->FileNameLength / sizeof(WCHAR)));
}

// The console itself, whatever standard input and output were redirected to, as the
// Linux build opens /dev/tty.
HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

bool ConsoleSession::Probe(const char*& problem) {
  if (OnHiddenConsole()) {
    problem = Translatable(
        "This terminal hides the console that pelu-id draws in: start it through winpty, "
        "or give the lines with --from.");
    return false;
  }
  input_ = OpenConsole(L"CONIN$");
  userOutput_ = OpenConsole(L"CONOUT$");
  DWORD mode = 0;
  if (input_ == INVALID_HANDLE_VALUE || userOutput_ == INVALID_HANDLE_VALUE ||
      GetConsoleMode(input_, &userInputMode_) == 0 || GetConsoleMode(userOutput_, &mode) == 0) {
    problem = Translatable("No console to draw in.");
    return false;
  }
  win32::control_events::Install(input_);
  return true;
}

// A screen buffer of its own, so that the user's comes back as it was. A console that
// refuses any step ends the run as a terminal that cannot be had does, with what the
// steps before it changed put back.
void ConsoleSession::Take() {
  screenBuffer_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
  const bool made = screenBuffer_ != INVALID_HANDLE_VALUE;
  const bool modeSet = made && SetConsoleMode(input_, modes::TakenInput) != 0;
  if (modeSet && SetConsoleActiveScreenBuffer(screenBuffer_) != 0) {
    state_ = State::Shown;
    return;
  }
  if (modeSet) {
    SetConsoleMode(input_, modes::GivenBackInput(userInputMode_));
  }
  if (made) {
    CloseHandle(screenBuffer_);
    screenBuffer_ = INVALID_HANDLE_VALUE;
  }
  state_ = State::Released;  // nothing to give back, and nothing more to show
  EndWithoutTerminal(Translatable("The console cannot be set up."));
}

ConsoleGeometry ReadGeometry(HANDLE buffer) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(buffer, &info);
  return ConsoleGeometry{info.dwSize.X,     info.dwSize.Y,       info.srWindow.Left,
                         info.srWindow.Top, info.srWindow.Right, info.srWindow.Bottom};
}

TerminalSize WindowSize(const ConsoleGeometry& geometry) {
  return TerminalSize{geometry.windowBottom - geometry.windowTop + 1,
                      geometry.windowRight - geometry.windowLeft + 1};
}

// The buffer as large as the window and the window at its origin; the window's own size
// stays as the user or the terminal made it.
void FitBuffer(HANDLE buffer, const ConsoleGeometry& geometry) {
  const win32::BufferPlan plan = win32::PlanBuffer(geometry);
  if (plan.moveWindow) {
    const TerminalSize size = WindowSize(geometry);
    const SMALL_RECT origin{0, 0, static_cast<SHORT>(size.columns - 1),
                            static_cast<SHORT>(size.rows - 1)};
    SetConsoleWindowInfo(buffer, TRUE, &origin);
  }
  if (plan.resize) {
    SetConsoleScreenBufferSize(
        buffer, COORD{static_cast<SHORT>(plan.columns), static_cast<SHORT>(plan.rows)});
  }
}

void ConsoleSession::ShowCursor(bool visible) {
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(screenBuffer_, &cursor);
  cursor.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(screenBuffer_, &cursor);
}

void ConsoleSession::Draw() {
  FitBuffer(screenBuffer_, ReadGeometry(screenBuffer_));
  const ConsoleGeometry geometry = ReadGeometry(screenBuffer_);
  painted_ = WindowSize(geometry);
  resize_.Reset();
  ConsoleCells notice{};
  const bool fits = win32::ScreenFits(geometry);
  if (!fits) {
    win32::ToNoticeCells(geometry, notice);
  }
  const ConsoleCells& cells = fits ? cells_ : notice;
  SMALL_RECT region{0, 0, ScreenColumns - 1, ScreenRows - 1};
  WriteConsoleOutputW(screenBuffer_, reinterpret_cast<const CHAR_INFO*>(cells.data()),
                      COORD{ScreenColumns, ScreenRows}, COORD{0, 0}, &region);
  const bool cursorOnScreen = fits && cursorColumn_ >= 1 && cursorColumn_ <= ScreenColumns &&
                              cursorRow_ >= 1 && cursorRow_ <= ScreenRows;
  if (cursorOnScreen) {
    SetConsoleCursorPosition(screenBuffer_, COORD{static_cast<SHORT>(cursorColumn_ - 1),
                                                  static_cast<SHORT>(cursorRow_ - 1)});
  }
  ShowCursor(cursorOnScreen);
  state_ = fits ? State::Shown : State::Notice;
}

// The console compares what it is given itself: all cells go, changed or not.
void ConsoleSession::Show(const Screen& screen, RowMarks /*changed*/, int cursorColumn,
                          int cursorRow, bool brightBackground) {
  if (state_ == State::Released) {
    return;
  }
  if (state_ == State::Idle) {
    Take();
  }
  win32::ToConsoleCells(screen, brightBackground, cells_);
  cursorColumn_ = cursorColumn;
  cursorRow_ = cursorRow;
  Draw();
}

void ConsoleSession::Beep() {
  if (Taken()) {
    DWORD written = 0;
    WriteConsoleW(screenBuffer_, L"\a", 1, &written, nullptr);
  }
}

win32::ConsoleKey Fields(const KEY_EVENT_RECORD& event) {
  return win32::ConsoleKey{event.bKeyDown != FALSE, event.wVirtualKeyCode,
                           static_cast<char16_t>(event.uChar.UnicodeChar), event.dwControlKeyState};
}

Millis Now() { return static_cast<Millis>(GetTickCount64()); }

// The key of one input record, or nothing; keys are not taken while the notice stands.
// A resize is drawn once the sizes have settled, as a window being dragged sends many.
std::optional<KeyEvent> ConsoleSession::Take(const INPUT_RECORD& record) {
  if (record.EventType == WINDOW_BUFFER_SIZE_EVENT && Taken()) {
    resize_.Note(WindowSize(ReadGeometry(screenBuffer_)), painted_, false, Now());
    return std::nullopt;
  }
  if (record.EventType != KEY_EVENT) {
    return std::nullopt;  // mouse, focus and menu events
  }
  const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
  std::optional<KeyEvent> key = win32::PcKey(Fields(event));
  if (!key || (state_ == State::Notice && key->kind != KeyEvent::Kind::Break)) {
    return std::nullopt;
  }
  if (event.wRepeatCount > 1) {
    repeated_ = *key;
    repeatsLeft_ = static_cast<WORD>(event.wRepeatCount - 1);
  }
  return key;
}

// Until no resize has come for a while, then drawn; or until input waits, to be read.
void ConsoleSession::WaitForSettledSize() {
  const Millis left = resize_.Left(Now());
  if (left > 0 && WaitForSingleObject(input_, static_cast<DWORD>(left)) != WAIT_TIMEOUT) {
    return;
  }
  if (resize_.Settle(WindowSize(ReadGeometry(screenBuffer_)), painted_) && Taken()) {
    Draw();
  }
}

KeyEvent ConsoleSession::ReadKey() {
  if (state_ == State::Released) {
    return KeyEvent{KeyEvent::Kind::Hangup, 0};
  }
  for (;;) {
    if (PendingSignal() != 0) {
      return KeyEvent{KeyEvent::Kind::Interrupted, 0};
    }
    if (repeatsLeft_ > 0) {
      --repeatsLeft_;
      return repeated_;
    }
    if (resize_.Pending()) {
      WaitForSettledSize();
    }
    INPUT_RECORD record{};
    DWORD got = 0;
    if (ReadConsoleInputW(input_, &record, 1, &got) == 0) {
      return KeyEvent{KeyEvent::Kind::Hangup, 0};
    }
    if (got == 1) {
      if (std::optional<KeyEvent> key = Take(record)) {
        return *key;
      }
    }
  }
}

bool ConsoleSession::KeyWaiting() {
  if (state_ == State::Released) {
    return false;
  }
  if (repeatsLeft_ > 0) {
    return true;
  }
  INPUT_RECORD records[64];
  DWORD got = 0;
  if (PeekConsoleInputW(input_, records, 64, &got) == 0) {
    return false;
  }
  for (DWORD i = 0; i < got; ++i) {
    if (records[i].EventType != KEY_EVENT) {
      continue;
    }
    if (win32::PcKey(Fields(records[i].Event.KeyEvent))) {
      return true;
    }
  }
  return false;
}

void ConsoleSession::Release() {
  if (Taken()) {
    SetConsoleActiveScreenBuffer(userOutput_);
    CloseHandle(screenBuffer_);
    screenBuffer_ = INVALID_HANDLE_VALUE;
    FlushConsoleInputBuffer(input_);
    SetConsoleMode(input_, modes::GivenBackInput(userInputMode_));
  }
  state_ = State::Released;
}

void ConsoleSession::WriteReleased(const std::uint8_t* text, int length) {
  for (int i = 0; i < length; ++i) {
    std::uint8_t ch = text[i];
    const bool control = ch == Bell || ch == Backspace || ch == LineFeed || ch == CarriageReturn;
    const wchar_t glyph = control ? static_cast<wchar_t>(ch) : static_cast<wchar_t>(Cp437Glyph(ch));
    DWORD written = 0;
    WriteConsoleW(userOutput_, &glyph, 1, &written, nullptr);
  }
}

ConsoleSession& Instance() {
  static ConsoleSession session;
  return session;
}

extern "C" void ReleaseAtExit() { Instance().Release(); }

}  // namespace

Terminal* OpenTerminal(OpenProblem& problem) {
  ConsoleSession& session = Instance();
  if (!session.Probe(problem.reason)) {
    return nullptr;
  }
  std::atexit(ReleaseAtExit);
  return &session;
}

}  // namespace console
