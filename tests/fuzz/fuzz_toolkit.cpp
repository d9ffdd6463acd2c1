// Drives the line editor, the message box and the drawing routines with arbitrary
// arguments and key streams, and traps when an invariant of the screen breaks.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "console/console.h"
#include "fuzz_check.h"
#include "toolkit/keys.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_box.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace {

// Keys from the input; once they run out every wait gets Enter, which ends both the
// editor and the box.
class FuzzTerminal final : public console::Terminal {
 public:
  std::deque<console::KeyEvent> typedAhead;
  std::deque<console::KeyEvent> arriving;
  // While the box is open, nothing outside its panel may differ from this screen.
  const console::Screen* panelOnly = nullptr;

  [[nodiscard]] bool HasColors() const override { return true; }
  void Show(const console::Screen& screen, console::RowMarks /*changed*/, int /*column*/,
            int /*row*/, bool /*brightBackground*/) override {
    if (panelOnly == nullptr) {
      return;
    }
    for (int y = 1; y <= console::ScreenRows; ++y) {
      for (int x = 1; x <= console::ScreenColumns; ++x) {
        auto index = static_cast<std::size_t>(console::CellIndex(x, y));
        CHECK(MessagePanel.Contains(x, y) || screen[index] == (*panelOnly)[index]);
      }
    }
  }
  void Beep() override {}
  console::KeyEvent ReadKey() override {
    std::deque<console::KeyEvent>& source = typedAhead.empty() ? arriving : typedAhead;
    if (source.empty()) {
      return console::KeyEvent{console::KeyEvent::Kind::Character, KeyEnter};
    }
    console::KeyEvent key = source.front();
    source.pop_front();
    return key;
  }
  bool KeyWaiting() override { return !typedAhead.empty(); }
  [[nodiscard]] int PendingSignal() const override { return 0; }
  void Release() override {}
  void WriteReleased(const std::uint8_t* /*text*/, int /*length*/) override {}
};

FuzzTerminal terminal;

// Bytes the console treats as controls when writing; callers keep them out of texts.
bool IsWriteControl(std::uint8_t ch) { return ch == 7 || ch == 8 || ch == 10 || ch == 13; }

ByteString TextFrom(FuzzedDataProvider& in, int maxLength, bool withoutControls) {
  ByteString text;
  int length = in.ConsumeIntegralInRange(0, maxLength);
  for (int i = 0; i < length; ++i) {
    auto ch = in.ConsumeIntegral<std::uint8_t>();
    if (withoutControls && IsWriteControl(ch)) {
      ch = ' ';
    }
    text.Append(ch);
  }
  return text;
}

console::KeyEvent KeyFrom(FuzzedDataProvider& in) {
  // Mostly the keys the routines test, otherwise any character or scan code.
  static constexpr KeyCode named[] = {KeyBackspace, KeyEnter, KeyHome,   KeyLeft,
                                      KeyRight,     KeyEnd,   KeyInsert, KeyDelete};
  KeyCode key = 0;
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      key = named[in.ConsumeIntegralInRange<std::size_t>(0, std::size(named) - 1)];
      break;
    case 1:
      key = static_cast<KeyCode>(ExtendedKeyBase + in.ConsumeIntegral<std::uint8_t>());
      break;
    default:
      key = in.ConsumeIntegralInRange<KeyCode>(1, 255);
      break;
  }
  if (key >= ExtendedKeyBase) {
    return {console::KeyEvent::Kind::Extended, static_cast<std::uint8_t>(key - ExtendedKeyBase)};
  }
  return {console::KeyEvent::Kind::Character, static_cast<std::uint8_t>(key)};
}

void ScriptKeys(FuzzedDataProvider& in) {
  terminal.typedAhead.clear();
  terminal.arriving.clear();
  int ahead = in.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < ahead; ++i) {
    terminal.typedAhead.push_back(KeyFrom(in));
  }
  int count = in.ConsumeIntegralInRange(0, 200);
  for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
    terminal.arriving.push_back(KeyFrom(in));
  }
}

void FillScreen(std::uint32_t seed) {
  for (console::Cell& cell : ScreenBuffer) {
    seed = seed * 1103515245U + 12345U;
    cell = console::Cell{static_cast<std::uint8_t>(seed >> 16), static_cast<Attr>(seed >> 24)};
  }
}

// What a routine must give back to its caller: the console's window, cursor and attribute.
struct CallerState {
  console::Window window;
  Attr attr;
  int column;
  int row;
  static CallerState Now() {
    return {console::CurrentWindow(), console::CurrentAttr, console::CursorColumn(),
            console::CursorRow()};
  }
  bool operator==(const CallerState&) const = default;
};

// The caller's window, cursor (in the window or hidden) and attribute.
void SetUpCaller(FuzzedDataProvider& in) {
  int left = in.ConsumeIntegralInRange(1, console::ScreenColumns);
  int top = in.ConsumeIntegralInRange(1, console::ScreenRows);
  int right = in.ConsumeIntegralInRange(left, console::ScreenColumns);
  int bottom = in.ConsumeIntegralInRange(top, console::ScreenRows);
  console::SetWindow(left, top, right, bottom);
  if (in.ConsumeBool()) {
    HideCursor();
  } else {
    console::MoveCursor(in.ConsumeIntegralInRange(1, right - left + 1),
                        in.ConsumeIntegralInRange(1, bottom - top + 1));
  }
  console::CurrentAttr = in.ConsumeIntegral<Attr>();
}

void FuzzEditLine(FuzzedDataProvider& in) {
  SetUpCaller(in);
  const int promptLength = in.ConsumeIntegralInRange(0, 78);
  ByteString prompt;
  for (int i = 0; i < promptLength; ++i) {
    auto ch = in.ConsumeIntegral<std::uint8_t>();
    prompt.Append(IsWriteControl(ch) ? static_cast<std::uint8_t>('.') : ch);
  }
  const auto maxLength = in.ConsumeIntegralInRange<std::int16_t>(
      1, static_cast<std::int16_t>(console::ScreenColumns - 1 - promptLength));
  const int x = in.ConsumeIntegralInRange(1, console::ScreenColumns - promptLength - maxLength);
  const int y = in.ConsumeIntegralInRange(1, console::ScreenRows);
  const auto fieldAttr = in.ConsumeIntegral<Attr>();
  const ByteString initial = TextFrom(in, 255, true);
  CharSet accepted;
  for (int ch = 0; ch < 256; ++ch) {
    if (!IsWriteControl(static_cast<std::uint8_t>(ch)) && in.ConsumeBool()) {
      accepted.Add(static_cast<std::uint8_t>(ch));
    }
  }
  ScriptKeys(in);

  const console::Screen before = ScreenBuffer;
  const CallerState caller = CallerState::Now();

  const ByteString text = EditLine(prompt, initial, maxLength, fieldAttr, x, y, accepted);

  CHECK(text.Length() <= maxLength);
  for (int i = 1; i <= text.Length(); ++i) {
    bool fromInitial = false;
    for (int j = 1; j <= initial.Length() && j <= maxLength; ++j) {
      fromInitial = fromInitial || initial.At(j) == text.At(i);
    }
    CHECK(accepted.Contains(text.At(i)) || fromInitial);
  }
  // The row shows prompt, text and the field's blanks, all in the field's attribute;
  // every other cell, the spare column included, is as before.
  const int first = console::CellIndex(x, y);
  const int last = first + promptLength + maxLength - 1;
  for (int index = 0; index < static_cast<int>(ScreenBuffer.size()); ++index) {
    const console::Cell& cell = ScreenBuffer[static_cast<std::size_t>(index)];
    if (index < first || index > last) {
      CHECK(cell == before[static_cast<std::size_t>(index)]);
      continue;
    }
    const int column = index - first + 1;
    std::uint8_t expected = ' ';
    if (column <= promptLength) {
      expected = prompt.At(column);
    } else if (column - promptLength <= text.Length()) {
      expected = text.At(column - promptLength);
    }
    CHECK(cell == (console::Cell{expected, fieldAttr}));
  }
  // The cursor is hidden: column 2, row 27 of the screen.
  CHECK(CallerState::Now() ==
        (CallerState{caller.window, caller.attr, 2 - caller.window.left, 27 - caller.window.top}));
}

void FuzzMessageBox(FuzzedDataProvider& in, bool newCaller) {
  if (newCaller) {
    SetUpCaller(in);
  }
  const auto icon = in.ConsumeIntegralInRange<std::int16_t>(-2, 6);
  const auto defaultButton = in.ConsumeIntegralInRange<std::int16_t>(-2, 5);
  const ByteString text = TextFrom(in, 255, false);
  const ByteString labels = TextFrom(in, 255, false);
  ScriptKeys(in);

  int buttons = 1;
  for (int i = 1; i <= labels.Length(); ++i) {
    buttons += labels.At(i) == LineBreakChar ? 1 : 0;
  }
  buttons = buttons > 3 ? 3 : buttons;

  const console::Screen before = ScreenBuffer;
  const CallerState caller = CallerState::Now();

  terminal.panelOnly = &before;
  const std::int16_t choice = MessageBox(icon, text, defaultButton, labels);
  terminal.panelOnly = nullptr;

  CHECK(choice >= 1 && choice <= buttons);
  CHECK(ScreenBuffer == before);
  CHECK(CallerState::Now() == caller);
}

// The drawing routines with any arguments: never a write outside the buffer, and the
// console's state untouched.
void FuzzDrawing(FuzzedDataProvider& in) {
  SetUpCaller(in);
  const CallerState caller = CallerState::Now();
  for (int step = 0; step < 16 && in.remaining_bytes() > 0; ++step) {
    const int x = in.ConsumeIntegralInRange(-300, 300);
    const int y = in.ConsumeIntegralInRange(-30, 60);
    const auto a = in.ConsumeIntegral<std::uint8_t>();
    const auto b = in.ConsumeIntegral<std::uint8_t>();
    const auto count = in.ConsumeIntegral<std::uint16_t>();
    switch (in.ConsumeIntegralInRange(0, 6)) {
      case 0:
        PutText(x, y, a, TextFrom(in, 255, false));
        break;
      case 1:
        FillRun(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), count, a, b);
        break;
      case 2:
        FillColumn(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), count, a, b);
        break;
      case 3:
        PaintAttrs(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), a, b,
                   static_cast<Attr>(count));
        break;
      case 4: {
        ByteString chars = ReadCellChars(x, y, count % 300);
        ByteString attrs = ReadCellAttrs(x, y, count % 300);
        CHECK(chars.Length() == attrs.Length());
        WriteCells(x, y, chars, attrs);
        break;
      }
      case 5:
        WriteCells(x, y, TextFrom(in, 255, false), TextFrom(in, 255, false));
        break;
      default:
        DrawBox(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), a, b,
                TextFrom(in, 255, false), (count & 1) != 0, static_cast<Attr>(count >> 8),
                static_cast<Attr>(count));
        break;
    }
  }
  CHECK(CallerState::Now() == caller);
}

void ExitCalled(int /*code*/) { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  console::Start(terminal);
  console::SetExitHandler(ExitCalled);
  terminal.panelOnly = nullptr;
  FillScreen(in.ConsumeIntegral<std::uint32_t>());
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      FuzzEditLine(in);
      break;
    case 1:
      FuzzMessageBox(in, true);
      break;
    case 2:
      // As the form runs them: an edit, then the box over its hidden cursor.
      FuzzEditLine(in);
      FuzzMessageBox(in, false);
      break;
    default:
      FuzzDrawing(in);
      break;
  }
  return 0;
}
