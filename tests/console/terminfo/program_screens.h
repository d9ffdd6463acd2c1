#pragma once

// The screens the program itself shows on its way through a script of keys, each as the
// console asks the terminal to show it: material for tests of what draws them.

#include <vector>

#include "console/screen_buffer.h"
#include "toolkit/keys.h"

struct ShownScreen {
  console::Screen screen;
  int cursorColumn;  // 1-based and absolute, as the console gives them
  int cursorRow;
  bool brightBackground;
  // The rows that changed since the screen shown before it, as the console marked them.
  console::RowMarks changed = console::AllRows;
};

struct KeyScript {
  const char* name;
  const char* parameter;  // the first command-line parameter
  bool colors;
  bool oldIdFile;  // a pelu.ID is there already: the overwrite question comes
  std::vector<KeyCode> keys;
};

// Every character of text as a key.
std::vector<KeyCode> Typed(const char* text);
std::vector<KeyCode> operator+(std::vector<KeyCode> keys, const std::vector<KeyCode>& more);

// Runs the program from its start until the script's keys are used up, in a directory
// of its own.
std::vector<ShownScreen> ScreensOf(const KeyScript& script);

// Scripts through the colour test, the form with every kind of edit, and the boxes.
const std::vector<KeyScript>& ProgramScripts();
