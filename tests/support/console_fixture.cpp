#include "support/console_fixture.h"

void ConsoleTest::SetUp() {
  console::Start(*terminal_);
  console::SetExitHandler([](int code) { throw ProgramExit{code}; });
}

void ConsoleTest::TearDown() { console::SetExitHandler(nullptr); }

std::string ConsoleTest::Chars(int x, int y, int length) {
  std::string chars;
  for (int i = 0; i < length; ++i) {
    chars.push_back(static_cast<char>(ScreenBuffer[console::CellIndex(x, y) + i].ch));
  }
  return chars;
}

std::string ConsoleTest::Attrs(int x, int y, int length) {
  std::string attrs;
  for (int i = 0; i < length; ++i) {
    attrs.push_back(static_cast<char>(ScreenBuffer[console::CellIndex(x, y) + i].attr));
  }
  return attrs;
}

console::Cell ConsoleTest::CellAt(int x, int y) { return ScreenBuffer[console::CellIndex(x, y)]; }
