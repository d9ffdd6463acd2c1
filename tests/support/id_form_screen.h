#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "console/screen_buffer.h"

// The identification form as the user sees it while the editor of line 1 waits for the
// first key, for the unit tests' cell buffer and the end-to-end tests' terminal alike.

// A display scheme as the first parameter chooses it, with the attributes that differ.
struct FormScheme {
  const char* name;
  const char* parameter;
  Attr label;
  Attr title;
};
inline std::ostream& operator<<(std::ostream& out, const FormScheme& scheme) {
  return out << scheme.name;
}

inline constexpr FormScheme ColorForm{"Color", "INSTALL", 0x70, 0x4E};
inline constexpr FormScheme MonoForm{"Mono", "/M", 0x07, 0x70};

// Every cell outside the form's runs: a blank in light grey on black.
inline constexpr Attr FormBlankAttr = 0x07;

// Where the cursor stands: on the first character of line 1's field.
inline constexpr int FirstFieldColumn = 30;
inline constexpr int FirstFieldRow = 18;

struct ScreenRun {
  int x, y;
  std::string text;
  Attr attr;
};

inline std::vector<ScreenRun> FormWithFirstEditor(const FormScheme& scheme) {
  const std::string titleBlanks(18, ' ');
  std::vector<ScreenRun> runs = {
      {31, 5, titleBlanks, scheme.title},
      {31, 6, " ID-File Eingabe  ", scheme.title},
      {31, 7, titleBlanks, scheme.title},
      {10, 12, "Bitte  geben Sie hier den Text ein, den Sie auf Ihrem Blatt", 0x07},
      {10, 13, "mit der Lizenznummer finden.", 0x07},
      {10, 15, "Achten Sie bitte auf die EXAKTE Eingabe!", 0x07},
      {20, 18, "1. Zeile: " + std::string(32, ' '), 0x70},
  };
  for (int line = 2; line <= 4; ++line) {
    runs.push_back(
        {20, 17 + line, std::to_string(line) + ". Zeile:" + std::string(33, ' '), scheme.label});
  }
  return runs;
}
