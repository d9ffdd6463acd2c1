#include "toolkit/line_editor.h"

#include "console/console.h"
#include "toolkit/keys.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace {

// Keeps the cursor index within one byte and the text within its capacity, whatever
// a caller passes.
std::int16_t UsableLength(std::int16_t maxLength) {
  if (maxLength < 1) {
    return 1;
  }
  return MinInt(maxLength, static_cast<std::int16_t>(ByteString::MaxLength()));
}

// Behind the text, or on the last cell of a full field.
std::uint8_t EndCursor(const ByteString& text, std::int16_t limit) {
  return static_cast<std::uint8_t>(MinInt(static_cast<std::int16_t>(text.Length() + 1), limit));
}

// Takes out the character under the cursor and shows the text again, then one blank for
// the cell it emptied; the cursor stays where it was.
void EraseAt(ByteString& text, int cursor, int promptLength) {
  text.Erase(cursor);
  console::MoveCursor(promptLength + 1, 1);
  console::WriteText(text + ByteString(" "));
  console::MoveCursor(promptLength + cursor, 1);
}

}  // namespace

std::optional<std::uint8_t> AcceptedChar(std::uint8_t typed, const CharSet& accepted) {
  if (accepted.Contains(typed)) {
    return typed;
  }
  const std::uint8_t raised = UpCaseGerman(typed);
  if (accepted.Contains(raised)) {
    return raised;
  }
  return std::nullopt;
}

ByteString EditLine(const ByteString& prompt, const ByteString& initial, std::int16_t maxLength,
                    Attr fieldAttr, int x, int y, const CharSet& accepted) {
  const std::int16_t limit = UsableLength(maxLength);
  const int p = prompt.Length();

  bool insertMode = false;
  const console::Window callerWindow = console::CurrentWindow();
  const int callerColumn = console::CursorColumn();
  const int callerRow = console::CursorRow();

  // One column wider than prompt and field: a full text leaves the cursor in the spare
  // column instead of wrapping and scrolling the one-row window.
  console::SetWindow(x, y, x + limit + p, y);
  const Attr callerAttr = console::CurrentAttr;
  console::CurrentAttr = fieldAttr;
  console::WriteText(RepeatChar(static_cast<std::uint8_t>(p + limit), ' '));

  ByteString text = initial;
  text.Truncate(limit);
  std::uint8_t cursor = EndCursor(text, limit);
  console::MoveCursor(1, 1);
  console::WriteText(prompt);
  console::WriteText(text);
  console::MoveCursor(p + cursor, 1);

  for (KeyCode key = ReadKeyCode(); key != KeyEnter; key = ReadKeyCode()) {
    switch (key) {
      case KeyBackspace:
        if (cursor > 1) {
          --cursor;
          EraseAt(text, cursor, p);
        }
        break;
      case KeyHome:
        cursor = 1;
        console::MoveCursor(p + cursor, 1);
        break;
      case KeyEnd:
        cursor = EndCursor(text, limit);
        console::MoveCursor(p + cursor, 1);
        break;
      case KeyLeft:
        if (cursor > 1) {
          --cursor;
          console::MoveCursor(p + cursor, 1);
        }
        break;
      case KeyRight:
        if (cursor <= text.Length()) {
          if (cursor < limit) {
            ++cursor;
          }
          console::MoveCursor(p + cursor, 1);
        }
        break;
      case KeyInsert:
        insertMode = !insertMode;
        break;
      case KeyDelete:
        if (cursor <= text.Length()) {
          EraseAt(text, cursor, p);
        }
        break;
      default: {
        if (key >= ExtendedKeyBase) {
          break;
        }
        std::optional<std::uint8_t> taken = AcceptedChar(static_cast<std::uint8_t>(key), accepted);
        if (!taken) {
          break;
        }
        const std::uint8_t c = *taken;
        if (insertMode) {
          if (text.Length() >= limit) {
            break;
          }
          text.Insert(cursor, c);
        } else if (cursor <= text.Length()) {
          text.Set(cursor, c);
        } else {
          text.Append(c);
        }
        console::MoveCursor(p + 1, 1);
        console::WriteText(text);
        if (cursor < limit) {
          console::MoveCursor(p + cursor + 1, 1);
          ++cursor;
        } else {
          console::MoveCursor(p + cursor, 1);
        }
        break;
      }
    }
  }

  console::SetWindow(callerWindow.left + 1, callerWindow.top + 1, callerWindow.right + 1,
                     callerWindow.bottom + 1);
  console::MoveCursor(callerColumn, callerRow);
  console::CurrentAttr = callerAttr;
  HideCursor();
  return text;
}
