#include <clocale>
#include <cstdio>

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/id_file.h"
#include "app/main_routine.h"
#include "console/console.h"
#include "console/terminfo/session.h"
#include "console/terminfo/signals.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/display.h"

int main(int argc, char** argv) {
  // Help, version and the unattended mode need no terminal and must not open one.
  const CommandLine commandLine = ParseCommandLine(argc, argv);
  // The file layer's calls and folder, made once and handed down; the folder is opened
  // after the integrity check, which needs a descriptor of its own.
  IdFolder folder{file_calls::Calls{file_calls::ProgramCalls()}};
  if (commandLine.mode != RunMode::Form) {
    return RunWithoutTerminal(commandLine, folder);
  }
  std::setlocale(LC_CTYPE, "");
  console::InstallSignalHandlers();
  const char* problem = nullptr;
  console::Terminal* terminal = console::OpenTerminalSession(problem);
  if (terminal == nullptr) {
    std::fprintf(stderr, "pelu-id: %s\n", problem);
    return exit_code::NoTerminal;
  }
  console::Start(*terminal);
  DetectDisplay();
  InitDialogColors();
  MainRoutine(FirstParameter(argc, argv), folder);
}
