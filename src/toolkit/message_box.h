#pragma once

#include <cstdint>

#include "console/byte_string.h"

inline constexpr std::int16_t IconExclamation = 0;
inline constexpr std::int16_t IconQuestion = 1;
inline constexpr std::int16_t IconStop = 2;
inline constexpr std::int16_t IconSmile = 3;
inline constexpr std::int16_t IconFrown = 4;

// Separates text lines and button labels.
inline constexpr std::uint8_t LineBreakChar = '|';
// Followed by two hex digits: background, foreground ("0" keeps the message colour's).
inline constexpr std::uint8_t ColorEscapeChar = 0x9F;

// A rectangle of screen cells, 1-based and inclusive.
struct ScreenArea {
  int left, top, right, bottom;
  [[nodiscard]] constexpr int Width() const { return right - left + 1; }
  [[nodiscard]] constexpr int Height() const { return bottom - top + 1; }
  [[nodiscard]] constexpr bool Contains(int x, int y) const {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
};

// The box's double frame and what it covers: also exactly the area saved and put back.
inline constexpr ScreenArea MessagePanel{19, 7, 62, 17};

// The buttons of the open box: how many, and the margin their columns follow from.
struct ButtonRow {
  std::int16_t count;
  std::int16_t margin;
};

// A modal box over the middle of the screen; returns the button (1..n) chosen with Enter
// and leaves the screen and the cursor as it found them.
std::int16_t MessageBox(std::int16_t iconKind, const ByteString& text, std::int16_t defaultButton,
                        const ByteString& labels);
void DrawMessagePanel(std::int16_t iconKind, const ByteString& text);
std::int16_t ChooseButton(std::int16_t startButton, ButtonRow buttons);
std::uint8_t HexDigitValue(std::uint8_t ch);
