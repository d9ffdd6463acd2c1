/* The floor for a first frame in a Windows console: a screen buffer of its own, 80x25
   blank cells written whole in one WriteConsoleOutputW, the cursor placed, then a wait for
   a key, as pelu-id.exe does, with nothing else: no C++ runtime, no file read. */
#include <windows.h>

int main(void) {
  enum { Columns = 80, Rows = 25 };
  static CHAR_INFO cells[Columns * Rows];
  for (int i = 0; i < Columns * Rows; ++i) {
    cells[i].Char.UnicodeChar = L' ';
    cells[i].Attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  }
  HANDLE buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, NULL,
                                            CONSOLE_TEXTMODE_BUFFER, NULL);
  SetConsoleActiveScreenBuffer(buffer);
  SMALL_RECT region = {0, 0, Columns - 1, Rows - 1};
  WriteConsoleOutputW(buffer, cells, (COORD){Columns, Rows}, (COORD){0, 0}, &region);
  SetConsoleCursorPosition(buffer, (COORD){10, 10});
  INPUT_RECORD record;
  DWORD got = 0;
  for (;;) {
    ReadConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), &record, 1, &got);
  }
}
