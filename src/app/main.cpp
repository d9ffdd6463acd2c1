#include <clocale>

#include "app/form/id_form.h"
#include "app/integrity/integrity.h"
#include "app/program.h"
#include "app/reports/exit_codes.h"
#include "app/reports/messages.h"
#include "app/reports/status_report.h"
#include "app/run/command_line.h"
#include "app/run/run_modes.h"
#include "app/run/usage.h"
#include "console/backend.h"
#include "console/console.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/display.h"

namespace {

// The status line for the run's end, from the program or from the console.
void WriteStatus(int exitCode) {
  if (exitCode > exit_code::SignalBase && exitCode < exit_code::Break) {
    console::WriteSignalStatus(exitCode - exit_code::SignalBase);
  } else {
    status_report::WriteAtEnd(exitCode);
  }
}

int End(int exitCode) {
  WriteStatus(exitCode);
  return exitCode;
}

}  // namespace

int RunProgram(int argc, char** argv) {
  // The script of every report, the integrity check's too, follows the locale alone.
  std::setlocale(LC_CTYPE, "");
  messages::ChooseScript();
  const CommandLine commandLine = ParseCommandLine(argc, argv);
  const int statusFd = commandLine.statusFd;
  const bool statusOpen = statusFd < 0 || status_report::DescriptorOpen(statusFd);
  if (statusFd >= 0 && statusOpen) {
    console::SetStatusDescriptor(statusFd);
    status_report::SetWriter(console::WriteStatusLine);
  }
  // The file layer's calls, made once and handed down with the folder.
  const file_calls::Calls calls{file_calls::ProgramCalls()};
  CheckProgramFile(calls);
  if (commandLine.misuse != nullptr) {
    usage::ReportMisuse(commandLine);
    return End(exit_code::Usage);
  }
  if (!statusOpen) {
    usage::ReportClosedStatusDescriptor(statusFd);
    return End(exit_code::Usage);
  }
  run_modes::Folder folder{};
  run_modes::OpenFolder(commandLine, calls, folder);
  // Help, version, --from, --print and --check need no terminal and must not open one.
  if (commandLine.mode != RunMode::Form && commandLine.mode != RunMode::Edit) {
    if (statusFd >= 0) {
      console::ReportEndingSignals();
    }
    return End(run_modes::RunWithoutTerminal(commandLine, folder));
  }
  if (!folder.opened) {
    return End(run_modes::ReportFolderUnusable(commandLine, folder));
  }
  IdLineSet lines{};
  if (commandLine.mode == RunMode::Edit &&
      !run_modes::ReadLinesToEdit(commandLine, folder, lines)) {
    return End(exit_code::BadInput);
  }
  const char* problem = nullptr;
  console::Terminal* terminal = console::OpenTerminal(problem);
  if (terminal == nullptr) {
    messages::Report("%s", messages::InScript(problem).data());
    return End(exit_code::NoTerminal);
  }
  console::SetExitHandler(WriteStatus);
  console::Start(*terminal);
  DetectDisplay();
  InitDialogColors();
  MainRoutine(commandLine.parameter, folder.id, lines);
}
