#include "toolkit/message_box.h"

#include <array>

#include "console/console.h"
#include "toolkit/char_set.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/keys.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace {

constexpr int PanelLeft = MessagePanel.left;
constexpr int PanelWidth = MessagePanel.Width();
constexpr int PanelTop = MessagePanel.top;
constexpr int PanelBottom = MessagePanel.bottom;
constexpr int PanelRows = MessagePanel.Height();
constexpr int FrameInside = PanelWidth - 2;

constexpr int TextLeft = 29;
constexpr int MaxTextLines = 6;
constexpr int LineInputLimit = 50;
constexpr int LineCells = 33;
constexpr std::uint8_t CutMark = 0xAF;  // »

constexpr int ButtonBoxRow = 14;
constexpr int ButtonLabelRow = 15;
constexpr int ButtonWidth = 12;
constexpr int LabelWidth = 10;
// Further boxes would stand past the panel's border, outside the saved area.
constexpr std::int16_t MaxButtons = 3;

constexpr CharSet LineBreaks{LineBreakChar};

struct Icon {
  int column;
  Attr DialogColorSet::*role;
  int rows;
  std::array<const char*, 6> art;
};

constexpr std::array<Icon, 5> Icons{{
    {23,
     &DialogColorSet::ExclamationAttr,
     5,
     {"\xDB\xDB", "\xDB\xDB", "\xDB\xDB", "  ", "\xDB\xDB", ""}},
    {21,
     &DialogColorSet::QuestionAttr,
     5,
     {"\xDB\xDF\xDF\xDF\xDB", "    \xDB", "  \xDB\xDF\xDF", "  \xDF  ", "  \xDC  ", ""}},
    {21,
     &DialogColorSet::StopAttr,
     5,
     {"\xDC\xDF\xDF\xDF\xDF\xDC", "\xDD    \xDE", "\xDDSTOP\xDE", "\xDD    \xDE",
      "\xDF\xDC\xDC\xDC\xDC\xDF", ""}},
    {21,
     &DialogColorSet::SmileAttr,
     5,
     {"\xDA\xC4\xC4\xC4\xC4\xBF", "\xB3\xDC  \xDC\xB3", "\xB3 \xDE\xDD \xB3",
      "\xB3\xDF\xDC\xDC\xDF\xB3", "\xC0\xC4\xC4\xC4\xC4\xD9", ""}},
    {21,
     &DialogColorSet::FrownAttr,
     6,
     {"\xDA\xC4\xC4\xC4\xC4\xBF", "\xB3\\  /\xB3", "\xB3\xDF  \xDF\xB3", "\xB3 \xDF\xDF \xB3",
      "\xB3\xDC\xDF\xDF\xDC\xB3", "\xC0\xC4\xC4\xC4\xC4\xD9"}},
}};

void DrawIcon(std::int16_t iconKind) {
  if (iconKind < 0 || iconKind >= static_cast<std::int16_t>(Icons.size())) {
    return;
  }
  const Icon& icon = Icons[static_cast<std::size_t>(iconKind)];
  for (int row = 0; row < icon.rows; ++row) {
    PutText(icon.column, PanelTop + 1 + row, DialogColors.*(icon.role),
            icon.art[static_cast<std::size_t>(row)]);
  }
}

std::uint8_t MarkupNibble(std::uint8_t digit, std::uint8_t messageNibble) {
  return digit == '0' ? messageNibble : static_cast<std::uint8_t>(HexDigitValue(digit) & 0x0F);
}

// One line of the text: its visible characters and their attributes, at most 33 cells.
void DrawTextLine(int row, ByteString line) {
  line.Truncate(LineInputLimit);
  const Attr message = DialogColors.MessageAttr;
  Attr attr = message;
  ByteString chars;
  ByteString attrs;
  for (int i = 1; i <= line.Length(); ++i) {
    if (line.At(i) != ColorEscapeChar) {
      chars.Append(line.At(i));
      attrs.Append(attr);
      continue;
    }
    // An escape cut off by the line's end changes the colour as far as its digits go.
    if (i + 1 <= line.Length()) {
      attr = static_cast<Attr>((MarkupNibble(line.At(i + 1), message >> 4) << 4) | (attr & 0x0F));
    }
    if (i + 2 <= line.Length()) {
      attr = static_cast<Attr>((attr & 0xF0) | MarkupNibble(line.At(i + 2), message & 0x0F));
    }
    i += 2;
  }
  if (chars.Length() > LineCells) {
    chars.Truncate(LineCells - 1);
    attrs.Truncate(LineCells - 1);
    chars.Set(LineCells - 1, CutMark);
  }
  WriteCells(TextLeft, row, chars, attrs);
}

// One box of 12 columns per label; one or two buttons are centred by their margin, and
// three with margin 4 fill the panel's middle.
ButtonRow ButtonsFor(const ByteString& labels) {
  std::int16_t count = 1;
  for (int i = 1; i <= labels.Length(); ++i) {
    if (labels.At(i) == LineBreakChar) {
      ++count;
    }
  }
  count = MinInt(count, MaxButtons);
  return {count, static_cast<std::int16_t>(count == 1 ? 16 : count == 2 ? 10 : 4)};
}

int BoxColumn(ButtonRow buttons, std::int16_t button) {
  return PanelLeft + buttons.margin + ButtonWidth * (button - 1);
}
int LabelColumn(ButtonRow buttons, std::int16_t button) { return BoxColumn(buttons, button) + 1; }

}  // namespace

std::int16_t MessageBox(std::int16_t iconKind, const ByteString& text, std::int16_t defaultButton,
                        const ByteString& labels) {
  const ByteString message = text;
  const ByteString buttons = labels;
  const auto savedColumn = static_cast<std::uint8_t>(console::CursorColumn());
  const auto savedRow = static_cast<std::uint8_t>(console::CursorRow());
  HideCursor();

  std::array<ByteString, PanelRows> savedChars;
  std::array<ByteString, PanelRows> savedAttrs;
  for (int r = PanelTop; r <= PanelBottom; ++r) {
    savedChars[static_cast<std::size_t>(r - PanelTop)] = ReadCellChars(PanelLeft, r, PanelWidth);
    savedAttrs[static_cast<std::size_t>(r - PanelTop)] = ReadCellAttrs(PanelLeft, r, PanelWidth);
  }

  DrawMessagePanel(iconKind, message);

  const ButtonRow row = ButtonsFor(buttons);
  // Every counted button is drawn, a last one after a closing "|" as an empty box.
  int position = 1;
  for (std::int16_t k = 1; k <= row.count; ++k) {
    DrawBox(static_cast<std::uint8_t>(BoxColumn(row, k)), ButtonBoxRow, ButtonWidth, 3,
            ByteString(), false, DialogColors.ButtonBoxAttr, DialogColors.ButtonBoxAttr);
    ByteString label = NextToken(buttons, position, LineBreaks) + RepeatChar(LabelWidth + 1, ' ');
    label.Truncate(LabelWidth);
    PutText(LabelColumn(row, k), ButtonLabelRow, DialogColors.ButtonAttr, label);
  }

  const std::int16_t result = ChooseButton(defaultButton, row);

  for (int r = PanelTop; r <= PanelBottom; ++r) {
    WriteCells(PanelLeft, r, savedChars[static_cast<std::size_t>(r - PanelTop)],
               savedAttrs[static_cast<std::size_t>(r - PanelTop)]);
  }
  // A cursor that was hidden stays hidden: its place lies outside the window.
  console::MoveCursor(savedColumn, savedRow);
  return result;
}

void DrawMessagePanel(std::int16_t iconKind, const ByteString& text) {
  const ByteString message = text;
  PutText(PanelLeft, PanelTop, DialogColors.FrameAttr,
          ByteString("\xC9") + RepeatChar(FrameInside, 0xCD) + ByteString("\xBB"));
  for (int row = PanelTop + 1; row < PanelBottom; ++row) {
    PutText(PanelLeft, row, DialogColors.FrameAttr,
            ByteString("\xBA") + RepeatChar(FrameInside, ' ') + ByteString("\xBA"));
  }
  PutText(PanelLeft, PanelBottom, DialogColors.FrameAttr,
          ByteString("\xC8") + RepeatChar(FrameInside, 0xCD) + ByteString("\xBC"));

  DrawIcon(iconKind);

  int position = 1;
  int line = 1;
  do {
    DrawTextLine(PanelTop + line, NextToken(message, position, LineBreaks));
    ++line;
  } while (position <= message.Length() && line <= MaxTextLines);
}

std::int16_t ChooseButton(std::int16_t startButton, ButtonRow buttons) {
  // Keys typed while the box was being drawn do not count.
  while (console::KeyWaiting()) {
    console::ReadKeyChar();
  }
  std::int16_t current =
      startButton >= 1 && startButton <= buttons.count ? startButton : std::int16_t{1};
  std::int16_t previous = current;
  KeyCode key = 0;
  do {
    PaintAttrs(static_cast<std::uint8_t>(LabelColumn(buttons, previous)), ButtonLabelRow,
               LabelWidth, 1, DialogColors.ButtonAttr);
    PaintAttrs(static_cast<std::uint8_t>(LabelColumn(buttons, current)), ButtonLabelRow, LabelWidth,
               1, DialogColors.SelectedButtonAttr);
    previous = current;
    key = ReadKeyCode();
    if (key == KeyLeft) {
      --current;
    } else if (key == KeyRight) {
      ++current;
    }
    if (current < 1) {
      current = buttons.count;
    }
    if (current > buttons.count) {
      current = 1;
    }
  } while (key != KeyEnter);
  return current;
}

std::uint8_t HexDigitValue(std::uint8_t ch) {
  if (ch >= '0' && ch <= '9') {
    return static_cast<std::uint8_t>(ch - 48);
  }
  if ((ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f')) {
    return static_cast<std::uint8_t>(ch - 55);
  }
  return 0;
}
