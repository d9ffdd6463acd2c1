#pragma once

#include <cstdint>

#include "console/byte_string.h"
#include "console/screen_buffer.h"

// Direct drawing in ScreenBuffer at absolute positions, without the console's window,
// cursor or attribute. A run of cells past column 80 goes on in the next row; callers
// keep every cell on the screen.

// Parks the console's cursor off the screen (column 2, row 27), where it is not shown.
void HideCursor();
ByteString ReadCellChars(int x, int y, int n);
ByteString ReadCellAttrs(int x, int y, int n);
void WriteCells(int x, int y, const ByteString& chars, const ByteString& attrs);
void PutText(int x, int y, Attr attr, const ByteString& text);
void FillRun(std::uint8_t x, std::uint8_t y, std::uint16_t count, std::uint8_t ch, Attr attr);
void FillColumn(std::uint8_t x, std::uint8_t y, std::uint16_t count, std::uint8_t ch, Attr attr);
void PaintAttrs(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint8_t height, Attr attr);
// x = 0 or y = 0 centres the box in that direction; the inside is not touched.
void DrawBox(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint8_t height,
             const ByteString& title, bool isDouble, Attr frameAttr, Attr titleAttr);
