#include "toolkit/video.h"

#include "console/console.h"

namespace {

constexpr int CellCount = console::ScreenColumns * console::ScreenRows;
constexpr int RowCells = console::ScreenColumns;

// Off the screen, two rows below the last one: the console shows no cursor there.
constexpr int HiddenCursorColumn = 2;
constexpr int HiddenCursorRow = 27;

struct BoxChars {
  std::uint8_t horizontal;
  std::uint8_t vertical;
  std::uint8_t topLeft;
  std::uint8_t topRight;
  std::uint8_t bottomLeft;
  std::uint8_t bottomRight;
  std::uint8_t titleLeft;
  std::uint8_t titleRight;
};

constexpr BoxChars SingleBox{0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9, 0xB4, 0xC3};
constexpr BoxChars DoubleBox{0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC, 0xB5, 0xC6};

// console::CellIndex of (x, y) plus offset, counted wide, or -1 when it lies outside
// the buffer: callers never go there, and nothing is touched outside the 2000 cells.
int IndexOf(int x, int y, int offset = 0) {
  long index = static_cast<long>(y - 1) * RowCells + (x - 1) + offset;
  return index >= 0 && index < CellCount ? static_cast<int>(index) : -1;
}

// The rows that a run of count cells from (x, y) covers, marked once for the call.
void MarkRun(int x, int y, int count) {
  console::MarkChanged(console::RowsOfRun(console::CellIndex(x, y), count));
}

console::Cell* CellOfRun(int x, int y, int k) {
  int index = IndexOf(x, y, k);
  return index < 0 ? nullptr : &ScreenBuffer[index];
}

void SetCell(int x, int y, std::uint8_t ch, Attr attr) {
  if (console::Cell* cell = CellOfRun(x, y, 0)) {
    *cell = console::Cell{ch, attr};
  }
}

void Run(int x, int y, int count, std::uint8_t ch, Attr attr) {
  MarkRun(x, y, count);
  for (int k = 0; k < count; ++k) {
    if (console::Cell* cell = CellOfRun(x, y, k)) {
      *cell = console::Cell{ch, attr};
    }
  }
}

void Column(int x, int y, int count, std::uint8_t ch, Attr attr) {
  MarkRun(x, y, ((count - 1) * RowCells) + 1);
  for (int k = 0; k < count; ++k) {
    if (console::Cell* cell = CellOfRun(x, y, k * RowCells)) {
      *cell = console::Cell{ch, attr};
    }
  }
}

template <typename Field>
ByteString ReadRun(int x, int y, int n, Field field) {
  ByteString bytes;
  for (int k = 0; k < n && k < ByteString::MaxLength(); ++k) {
    const console::Cell* cell = CellOfRun(x, y, k);
    bytes.Append(cell != nullptr ? field(*cell) : std::uint8_t{0});
  }
  return bytes;
}

}  // namespace

void HideCursor() { console::PlaceCursor(HiddenCursorColumn, HiddenCursorRow); }

ByteString ReadCellChars(int x, int y, int n) {
  return ReadRun(x, y, n, [](const console::Cell& cell) { return cell.ch; });
}

ByteString ReadCellAttrs(int x, int y, int n) {
  return ReadRun(x, y, n, [](const console::Cell& cell) { return cell.attr; });
}

void WriteCells(int x, int y, const ByteString& chars, const ByteString& attrs) {
  PutText(x, y, 0x00, chars);  // marks the run's rows
  for (int i = 1; i <= chars.Length() && i <= attrs.Length(); ++i) {
    if (console::Cell* cell = CellOfRun(x, y, i - 1)) {
      cell->attr = attrs.At(i);
    }
  }
}

void PutText(int x, int y, Attr attr, const ByteString& text) {
  MarkRun(x, y, text.Length());
  for (int i = 1; i <= text.Length(); ++i) {
    if (console::Cell* cell = CellOfRun(x, y, i - 1)) {
      *cell = console::Cell{text.At(i), attr};
    }
  }
}

void FillRun(std::uint8_t x, std::uint8_t y, std::uint16_t count, std::uint8_t ch, Attr attr) {
  Run(x, y, count, ch, attr);
}

void FillColumn(std::uint8_t x, std::uint8_t y, std::uint16_t count, std::uint8_t ch, Attr attr) {
  Column(x, y, count, ch, attr);
}

void PaintAttrs(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint8_t height,
                Attr attr) {
  MarkRun(x, y, ((height - 1) * RowCells) + width);
  for (int r = y; r < y + height; ++r) {
    for (int k = 0; k < width; ++k) {
      if (console::Cell* cell = CellOfRun(x, r, k)) {
        cell->attr = attr;
      }
    }
  }
}

void DrawBox(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint8_t height,
             const ByteString& title, bool isDouble, Attr frameAttr, Attr titleAttr) {
  // Centred with the size as passed, before it is raised to at least 2.
  int left = x != 0 ? x : (console::ScreenColumns - width) / 2 + 1;
  int top = y != 0 ? y : (console::ScreenRows - height) / 2 + 1;
  int w = width < 2 ? 2 : width;
  int h = height < 2 ? 2 : height;
  int right = left + w - 1;
  int bottom = top + h - 1;
  const BoxChars& box = isDouble ? DoubleBox : SingleBox;
  MarkRun(left, top, ((h - 1) * RowCells) + w);  // the corners too, where no edge is between

  Run(left + 1, top, w - 2, box.horizontal, frameAttr);
  Run(left + 1, bottom, w - 2, box.horizontal, frameAttr);
  Column(left, top + 1, h - 2, box.vertical, frameAttr);
  Column(right, top + 1, h - 2, box.vertical, frameAttr);
  SetCell(left, top, box.topLeft, frameAttr);
  SetCell(right, top, box.topRight, frameAttr);
  SetCell(left, bottom, box.bottomLeft, frameAttr);
  SetCell(right, bottom, box.bottomRight, frameAttr);

  if (!title.Empty()) {
    int length = title.Length();
    int c = left + w / 2 - length / 2 - 1;
    SetCell(c, top, box.titleLeft, frameAttr);
    PutText(c + 1, top, titleAttr, title);
    SetCell(c + length + 1, top, box.titleRight, frameAttr);
  }
}
