#pragma once

#include "app/id_file/id_file.h"

// pelu-id --from FILE: pelu.ID from the four lines of a text file, for installers that
// run without a person at the terminal. Nothing is drawn and no terminal is needed.
namespace unattended {

// The name that stands for standard input.
inline constexpr char StandardInputName[] = "-";

// Reads FILE's four lines and checks them as the line editor would take them; false, with
// the report given and the status noted, when they will not do. Standard input is read to
// its end.
bool ReadLines(const file_calls::Calls& calls, const char* path, IdLineSet& lines);

// Reads and checks the lines, then writes pelu.ID as the form would; reports a failure in
// one line on standard error. Returns the exit code.
int Run(const char* path, bool overwrite, IdFolder& folder);

}  // namespace unattended
