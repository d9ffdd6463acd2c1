#include "app/command_line.h"

#include <cstdio>
#include <cstring>

#include "app/exit_codes.h"
#include "app/integrity.h"
#include "app/quoted_name.h"
#include "app/unattended.h"
#include "app/usage.h"

ByteString FirstParameter(int argc, const char* const* argv) {
  ByteString parameter;
  for (int i = 1; i < argc; ++i) {
    for (const char* c = argv[i]; *c != '\0'; ++c) {
      auto ch = static_cast<std::uint8_t>(*c);
      if (ch > ' ') {
        parameter.Append(ch);
      } else if (!parameter.Empty()) {
        return parameter;
      }
    }
    if (!parameter.Empty()) {
      return parameter;
    }
  }
  return parameter;
}

namespace {

bool Is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

CommandLine Misuse(const char* what, const char* offending = nullptr) {
  CommandLine misused;
  misused.mode = RunMode::Misused;
  misused.misuse = what;
  misused.offending = offending;
  return misused;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine commandLine;
  if (argc < 2) {
    return commandLine;
  }
  const char* first = argv[1];
  if (Is(first, "--help")) {
    commandLine.mode = RunMode::Help;
  } else if (Is(first, "--version")) {
    commandLine.mode = RunMode::Version;
  } else if (Is(first, "--from")) {
    if (argc < 3) {
      return Misuse("--from ohne Datei");
    }
    commandLine.mode = RunMode::Unattended;
    commandLine.fromPath = argv[2];
    for (int i = 3; i < argc; ++i) {
      if (!Is(argv[i], "--overwrite")) {
        return Misuse("unbekannte Angabe nach --from", argv[i]);
      }
      commandLine.overwrite = true;
    }
  }
  return commandLine;
}

int RunWithoutTerminal(const CommandLine& commandLine, IdFolder& folder) {
  CheckProgramFile(folder.calls);
  switch (commandLine.mode) {
    case RunMode::Help:
      usage::PrintHelp(stdout);
      return std::fflush(stdout) == 0 ? exit_code::Done : exit_code::WriteError;
    case RunMode::Version:
      usage::PrintVersion(stdout);
      return std::fflush(stdout) == 0 ? exit_code::Done : exit_code::WriteError;
    case RunMode::Unattended:
      OpenIdFolder(CurrentFolder, folder);
      return unattended::Run(commandLine.fromPath, commandLine.overwrite, folder);
    case RunMode::Misused: {
      const QuotedName offending =
          Quoted(commandLine.offending != nullptr ? commandLine.offending : "");
      std::fprintf(stderr, "pelu-id: %s%s%.*s (pelu-id --help zeigt den Aufruf)\n",
                   commandLine.misuse, commandLine.offending != nullptr ? ": " : "",
                   commandLine.offending != nullptr ? offending.Length() : 0,
                   offending.text.data());
      return exit_code::BadInput;
    }
    case RunMode::Form:
      break;
  }
  return exit_code::Done;
}
