#pragma once

#include <cstdint>

#include "app/id_file.h"
#include "console/byte_string.h"

// The first run of characters above the blank in the command line; the arguments are
// joined by blanks as a DOS command line would hold them.
ByteString FirstParameter(int argc, const char* const* argv);

// What the first argument asks for. Only --help, --version and --from are options; any
// other first argument is the form's parameter, read by FirstParameter.
enum class RunMode : std::uint8_t { Form, Help, Version, Unattended, Misused };

struct CommandLine {
  RunMode mode = RunMode::Form;
  const char* fromPath = nullptr;   // Unattended: the file, "-" for standard input
  bool overwrite = false;           // Unattended: --overwrite was given
  const char* misuse = nullptr;     // Misused: what is wrong
  const char* offending = nullptr;  // Misused: the argument concerned, if any
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// Every mode but the form, before the terminal is opened: the integrity check, then the
// mode itself. Returns the exit code.
int RunWithoutTerminal(const CommandLine& commandLine, IdFolder& folder);
