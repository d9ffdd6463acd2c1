#pragma once

#include <array>
#include <cstddef>

#include "console/terminfo/input/key_decoder.h"

// The terminal's description from terminfo, read once. The only part of the program that
// knows terminfo's calls; the others read these plain fields.
namespace console {

// Strings are nullptr where the terminal has no such capability.
struct TermCaps {
  // Moves.
  const char* address;         // cup: row, column
  const char* columnAddress;   // hpa
  const char* rowAddress;      // vpa
  const char* left;            // cub: n columns
  const char* right;           // cuf
  const char* up;              // cuu
  const char* down;            // cud
  const char* left1;           // cub1
  const char* right1;          // cuf1
  const char* up1;             // cuu1
  const char* down1;           // cud1
  const char* carriageReturn;  // cr
  const char* home;            // home
  const char* reverseIndex;    // ri: one up (scrolls only on the top row)
  const char* scrollRegion;    // csr: top and bottom row of the scrolling region
  // Erasing and repeating.
  const char* clearScreen;  // clear: also homes the cursor
  const char* clearToEol;   // el
  const char* eraseChars;   // ech: n cells
  const char* repeatChar;   // rep: character, count
  const char* insertOn;     // smir: insert mode
  const char* insertOff;    // rmir: insert mode off
  // Renditions.
  const char* normal;      // sgr0
  const char* foreground;  // setaf (ANSI colour numbers)
  const char* background;  // setab
  const char* bold;
  const char* reverse;  // rev
  const char* blink;
  const char* startAcs;   // smacs
  const char* endAcs;     // rmacs
  const char* enableAcs;  // enacs
  const char* acsChars;   // acsc: pairs of VT100 letter and the terminal's character
  // The cursor and the screen.
  const char* hideCursor;    // civis
  const char* showCursor;    // cnorm
  const char* ringBell;      // bel
  const char* flash;         // flash: the visual bell
  const char* enterScreen;   // smcup: the alternate screen
  const char* leaveScreen;   // rmcup
  const char* keypadOn;      // smkx
  const char* keypadOff;     // rmkx
  const char* marginsOff;    // rmam
  const char* marginsOn;     // smam
  const char* cursorReport;  // u7: asks where the cursor is
  const char* insertChar;    // ich1: one blank in at the cursor
  const char* insertChars;   // ich: n blanks
  // Mouse reports: the key string of one (kmous) and the string that turns them on or
  // off (XM, an extended capability).
  const char* mouseKey;
  const char* mouseModes;
  const char* typeName;  // the name the description was found by
  bool autoMargins;      // am
  bool backColorErase;   // bce
  int colors;            // 0 where it has none
  // Where setaf and setab take RGB values: the bits of red, green and blue, packed in
  // that order; all 0 where they take palette numbers.
  std::array<int, 3> rgbBits;
  int rows;
  int cols;
  // The key strings, as the decoder takes them.
  std::array<KeyString, 24> keyStrings;
  std::size_t keyCount;
};

// Reads the description of the terminal type on fd (TERM when type is nullptr). LINES
// and COLUMNS in the environment are not read. Gives false and a one-line reason.
bool LoadTermCaps(const char* type, int fd, TermCaps& caps, const char*& problem);

// The bytes of a capability with its parameters, padding dropped; at most capacity bytes
// are written to out. Gives their number, or 0 for a missing capability or one that does
// not fit.
std::size_t ExpandCap(const char* cap, char* out, std::size_t capacity, int first = 0,
                      int second = 0);

inline constexpr std::size_t CapBytesMax = 64;

}  // namespace console
