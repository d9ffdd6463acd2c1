#pragma once

// The shortest streams found by hand for pelu-id's first frames on xterm-256color in
// UTF-8, after the session's start bytes: on a terminal whose pen, cells and cursor
// nobody knows, so they begin with sgr0 and clear, and end with cnorm, as another program
// may have left the cursor hidden. Only streams that every terminal with
// these capabilities shows right count: no tab moves (the tab stops are the user's), and
// rep only after a character of one byte, so the double lines of UTF-8 are written out.

#include <string>

namespace hand_built {

inline const std::string ShowCursor = "\x1b[?12l\x1b[?25h";  // xterm-256color's cnorm

// Thirty-two double lines, as a box's top and bottom need them.
inline std::string DoubleLines() {
  std::string lines;
  for (int i = 0; i < 32; ++i) {
    lines += "\u2550";
  }
  return lines;
}

}  // namespace hand_built

// The box first and the question last leave the cursor where it belongs.
inline const std::string HandBuiltColorTest =
    "\x1b(B\x1b[;37;40m\x1b[H\x1b[2J\x1b[12;23H\u2554" + hand_built::DoubleLines() +
    "\u2557\x1b[34D\n\u2551"
    "\x1b[30m\u2588\u2588\x1b[34m\u2588\u2588\x1b[32m\u2588\u2588\x1b[36m\u2588\u2588"
    "\x1b[31m\u2588\u2588\x1b[35m\u2588\u2588\x1b[33m\u2588\u2588\x1b[37m\u2588\u2588"
    "\x1b[90m\u2588\u2588\x1b[94m\u2588\u2588\x1b[92m\u2588\u2588\x1b[96m\u2588\u2588"
    "\x1b[91m\u2588\u2588\x1b[95m\u2588\u2588\x1b[93m\u2588\u2588\x1b[97m\u2588\u2588"
    "\x1b[37m\u2551\x1b[34D\n\u255a" +
    hand_built::DoubleLines() +
    "\u255d"
    "\x1b[10;13HSehen Sie in dieser Box 16 verschiedene Farben? (J/N)" +
    hand_built::ShowCursor;

// The title's frame rows first and its text last save a move, and so does the cursor's
// row last.
inline const std::string HandBuiltForm =
    "\x1b(B\x1b[;37;40m\x1b[H\x1b[2J\x1b[5;31H\x1b[93;41m\x1b[18X\n\n\x1b[18X\x1bM"
    " ID-File Eingabe  \x1b[37;40m\x1b[12;10HBitte  geben Sie hier den Text ein, den Sie auf "
    "Ihrem Blatt\x1b[10G\nmit der Lizenznummer finden.\x1b[10G\n\nAchten Sie bitte auf die "
    "EXAKTE Eingabe!\x1b[19;20H\x1b[30;47m2. Zeile:\x1b[33X\x1b[9D\n3. Zeile:\x1b[33X\x1b[9D\n4. "
    "Zeile:\x1b[33X\x1b[18;20H1. Zeile: \x1b[32X" +
    hand_built::ShowCursor;
