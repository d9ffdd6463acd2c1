#include <cstdlib>

#include "app/form/id_form.h"
#include "app/integrity/integrity.h"
#include "app/plain/line_dialogue.h"
#include "app/plain/line_terminal.h"
#include "app/program.h"
#include "app/reports/exit_codes.h"
#include "app/reports/locale_charset.h"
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

// The console's problems are English texts of the program's own.
void ReportProblem(const char* problem) { messages::ReportText(messages::Translated(problem)); }

int End(int exitCode) {
  WriteStatus(exitCode);
  return exitCode;
}

int NoTerminal(const char* problem) {
  ReportProblem(problem);
  return End(exit_code::NoTerminal);
}

// Returns only where the terminal cannot be had.
void RunLineMode(IdFolder& folder, const IdLineSet& lines) {
  const char* problem = nullptr;
  if (LineTerminal* terminal = line_terminal::Open(problem)) {
    line_dialogue::Run(*terminal, folder, lines, WriteStatus);
  }
  std::exit(NoTerminal(problem));
}

}  // namespace

int RunProgram(int argc, char** argv) {
  // The script and the language of every report, the integrity check's too, follow the
  // locale alone.
  locale_charset::TakeUsersLocale();
  messages::ChooseScript();
  messages::ChooseLanguage(locale_charset::MessagesInGerman());
  console::SetProblemReporter(ReportProblem);
  const CommandLine commandLine = ParseCommandLine(argc, argv);
  const int statusFd = commandLine.statusFd;
  const bool statusWritable = statusFd < 0 || status_report::DescriptorWritable(statusFd);
  if (statusFd >= 0 && statusWritable) {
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
  if (!statusWritable) {
    usage::ReportUnwritableStatusDescriptor(statusFd);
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
  // The line mode where asked for, or where the form cannot be drawn on the terminal that
  // standard input is; a script that has no such terminal still gets exit code 2.
  console::OpenProblem problem;
  console::Terminal* terminal = commandLine.plain ? nullptr : console::OpenTerminal(problem);
  if (terminal == nullptr) {
    if (commandLine.plain || (problem.cannotDraw && line_terminal::InputIsTerminal())) {
      RunLineMode(folder.id, lines);
    }
    return NoTerminal(problem.reason);
  }
  console::SetExitHandler(WriteStatus);
  console::Start(*terminal);
  DetectDisplay();
  InitDialogColors();
  MainRoutine(commandLine.parameter, folder.id, lines);
}
