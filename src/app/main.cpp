#include <clocale>
#include <cstdio>

#include "app/command_line.h"
#include "app/main_routine.h"
#include "console/console.h"
#include "console/session.h"
#include "console/signals.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/display.h"

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");
  console::InstallSignalHandlers();
  const char* problem = nullptr;
  console::Terminal* terminal = console::OpenTerminalSession(problem);
  if (terminal == nullptr) {
    std::fprintf(stderr, "pelu-id: %s\n", problem);
    return 2;
  }
  console::Start(*terminal);
  DetectDisplay();
  InitDialogColors();
  MainRoutine(FirstParameter(argc, argv));
}
