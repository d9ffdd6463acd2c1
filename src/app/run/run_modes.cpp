#include "app/run/run_modes.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/id_file/dos_errors.h"
#include "app/id_file/file_calls.h"
#include "app/id_file/held_signals.h"
#include "app/modes/stored_id.h"
#include "app/modes/stored_id_modes.h"
#include "app/modes/unattended.h"
#include "app/reports/exit_codes.h"
#include "app/reports/messages.h"
#include "app/reports/quoted_name.h"
#include "app/reports/standard_output.h"
#include "app/reports/status_report.h"
#include "app/run/usage.h"

namespace run_modes {

namespace {

// A folder that could not be opened leaves the file unreadable.
int ReadStored(const Folder& folder, int (*mode)(const IdFolder& folder, const char* name)) {
  if (!folder.opened) {
    stored_id::Verdict verdict{};
    verdict.damage = stored_id::Damage::Unreadable;
    verdict.line = 1;
    verdict.column = 1;
    verdict.error = folder.error;
    stored_id::Report(folder.name, verdict);
    return exit_code::BadInput;
  }
  return mode(folder.id, folder.name);
}

}  // namespace

void OpenFolder(const CommandLine& commandLine, const file_calls::Calls& calls, Folder& folder) {
  folder.id = IdFolder{calls};
  folder.opened = true;
  folder.error = 0;
  std::snprintf(folder.name, sizeof folder.name, "%s", IdFileName);
  const char* directory = commandLine.directory;
  if (directory == nullptr) {
    // Without a descriptor of its own the current folder is still reached, but not synced.
    OpenIdFolder(CurrentFolder, folder.id);
    return;
  }
  const std::size_t length = std::strlen(directory);
  const char* separator = length > 0 && directory[length - 1] == '/' ? "" : "/";
  std::snprintf(folder.name, sizeof folder.name, "%s%s%s", directory, separator, IdFileName);
  if (!OpenIdFolder(directory, folder.id)) {
    folder.opened = false;
    folder.error = errno;
  }
}

int RunWithoutTerminal(const CommandLine& commandLine, Folder& folder) {
  switch (commandLine.mode) {
    case RunMode::Help:
      held_signals::LetWritesFail();
      usage::PrintHelp(stdout);
      return standard_output::Settle(status_report::Ending::Answered);
    case RunMode::Version:
      held_signals::LetWritesFail();
      usage::PrintVersion(stdout);
      return standard_output::Settle(status_report::Ending::Answered);
    case RunMode::Unattended:
      if (!folder.opened) {
        return ReportFolderUnusable(commandLine, folder);
      }
      return unattended::Run(commandLine.fromPath, commandLine.overwrite, folder.id);
    case RunMode::Print:
      held_signals::LetWritesFail();
      return ReadStored(folder, stored_id_modes::Print);
    case RunMode::Check:
      return ReadStored(folder, stored_id_modes::Check);
    case RunMode::Form:
    case RunMode::Edit:
      break;
  }
  return exit_code::Done;
}

bool ReadLinesToEdit(const CommandLine& commandLine, const Folder& folder, IdLineSet& lines) {
  if (commandLine.fromPath != nullptr) {
    return unattended::ReadLines(folder.id.calls, commandLine.fromPath, lines);
  }
  const stored_id::Verdict verdict = stored_id::Read(folder.id);
  if (verdict.damage == stored_id::Damage::Missing) {
    lines = IdLineSet{};
    return true;
  }
  if (verdict.damage != stored_id::Damage::None) {
    stored_id::Report(folder.name, verdict);
    return false;
  }
  lines = verdict.lines;
  return true;
}

int ReportFolderUnusable(const CommandLine& commandLine, const Folder& folder) {
  messages::Report("%s: cannot open the folder: %s", Quoted(commandLine.directory).text.data(),
                   std::strerror(folder.error));
  status_report::Note(status_report::Ending::Failed, DosErrorFor(folder.error));
  return exit_code::WriteError;
}

}  // namespace run_modes
