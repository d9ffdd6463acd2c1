#pragma once

#include "app/id_file/id_file.h"
#include "app/run/command_line.h"

// What the command line asks for, before any terminal is opened.
namespace run_modes {

// The folder of pelu.ID (--directory's, else the current one) with the file calls that
// reach it, opened once, and the file's name as reports show it.
struct Folder {
  IdFolder id;
  bool opened;  // false: the folder could not be opened (error)
  int error;
  char name[4200];  // "pelu.ID" or "DIR/pelu.ID"
};
void OpenFolder(const CommandLine& commandLine, const file_calls::Calls& calls, Folder& folder);

// Every mode but the form: help, version, --from, --print, --check. Returns the exit
// code, with the status noted.
int RunWithoutTerminal(const CommandLine& commandLine, Folder& folder);

// --edit: the stored lines, empty ones when there is no file; false, with the damage
// reported as --check reports it, when the file is not sound. With --from FILE, FILE's
// lines as --from reads them, reported as --from reports them.
bool ReadLinesToEdit(const CommandLine& commandLine, const Folder& folder, IdLineSet& lines);

// A folder that cannot be opened, for the modes that would write: the exit code.
int ReportFolderUnusable(const CommandLine& commandLine, const Folder& folder);

}  // namespace run_modes
