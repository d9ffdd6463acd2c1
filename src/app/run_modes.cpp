#include "app/run_modes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/dos_errors.h"
#include "app/exit_codes.h"
#include "app/messages.h"
#include "app/status_report.h"
#include "app/stored_id.h"
#include "app/stored_id_modes.h"
#include "app/unattended.h"
#include "app/usage.h"

namespace run_modes {

namespace {

// A folder that could not be opened leaves the file unreadable.
int ReadStored(const Folder& folder, int (*mode)(int dirFd, const char* name)) {
  if (!folder.opened) {
    stored_id::Verdict verdict{};
    verdict.damage = stored_id::Damage::Unreadable;
    verdict.line = 1;
    verdict.column = 1;
    verdict.error = folder.error;
    stored_id::Report(folder.name, verdict);
    return exit_code::BadInput;
  }
  return mode(folder.fd, folder.name);
}

int Answered(bool written) {
  status_report::Note(status_report::Ending::Answered);
  return written ? exit_code::Done : exit_code::WriteError;
}

}  // namespace

int RunWithoutTerminal(const CommandLine& commandLine, const Folder& folder) {
  switch (commandLine.mode) {
    case RunMode::Help:
      usage::PrintHelp(stdout);
      return Answered(std::fflush(stdout) == 0);
    case RunMode::Version:
      usage::PrintVersion(stdout);
      return Answered(std::fflush(stdout) == 0);
    case RunMode::Unattended:
      if (!folder.opened) {
        return ReportFolderUnusable(commandLine, folder);
      }
      return unattended::Run(commandLine.fromPath, commandLine.overwrite);
    case RunMode::Print:
      return ReadStored(folder, stored_id_modes::Print);
    case RunMode::Check:
      return ReadStored(folder, stored_id_modes::Check);
    case RunMode::Form:
    case RunMode::Edit:
      break;
  }
  return exit_code::Done;
}

bool ReadLinesToEdit(const Folder& folder, IdLineSet& lines) {
  const stored_id::Verdict verdict = stored_id::Read(folder.fd);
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
  messages::Report("%s: Ordner nicht zu öffnen: %s", commandLine.directory,
                   std::strerror(folder.error));
  status_report::Note(status_report::Ending::Failed, DosErrorFor(folder.error));
  return exit_code::WriteError;
}

}  // namespace run_modes
