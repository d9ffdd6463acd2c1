#include <clocale>
#include <cstdio>

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/main_routine.h"
#include "console/console.h"
#include "console/open_terminal.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/display.h"

int main(int argc, char** argv) {
  // Help, version and the unattended mode need no terminal and must not open one.
  const CommandLine commandLine = ParseCommandLine(argc, argv);
  if (commandLine.mode != RunMode::Form) {
    return RunWithoutTerminal(commandLine);
  }
  std::setlocale(LC_CTYPE, "");
  const char* problem = nullptr;
  console::Terminal* terminal = console::OpenTerminal(problem);
  if (terminal == nullptr) {
    std::fprintf(stderr, "pelu-id: %s\n", problem);
    return exit_code::NoTerminal;
  }
  console::Start(*terminal);
  DetectDisplay();
  InitDialogColors();
  MainRoutine(FirstParameter(argc, argv));
}
