#include "e2e/wine/wine_run.h"

#include <algorithm>
#include <filesystem>

#include "e2e/harness/built_program.h"

namespace e2e::wine {
namespace {

// No downloads of Mono or Gecko, and no noise on the terminal. No desktop either: wine's
// console host asks for one at the first typed character, which starts explorer.exe, and
// with no display that start can hold the console's input for good, so that no key reaches
// the program; without explorer the request fails at once and the keys come.
std::vector<std::string> Environment() {
  return {std::string("WINEPREFIX=") + PELU_WINE_PREFIX,
          "WINEDLLOVERRIDES=mscoree,mshtml=;explorer.exe=d", "WINEDEBUG=-all"};
}

std::vector<std::string> WithProgram(const std::string& program,
                                     const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

}  // namespace

std::string Missing() {
  if (std::string(PELU_WINE).empty()) {
    return "wine is not installed (tools/install-deps.sh test installs wine64)";
  }
  if (std::string(PELU_MINGW).empty()) {
    return "mingw-w64 is not installed, so pelu-id.exe is not built (tools/install-deps.sh "
           "windows installs it)";
  }
  return {};
}

std::string Unfit() {
  for (const std::string& problem :
       {OutdatedProgram(PELU_WINDOWS_BINARY, PELU_WINDOWS_SOURCES),
        OutdatedProgram(PELU_WINDOWS_CONTROL_EVENT, PELU_WINDOWS_CONTROL_EVENT_SOURCES),
        OutdatedProgram(PELU_WINDOWS_FILE_HOLDER, PELU_WINDOWS_FILE_HOLDER_SOURCES)}) {
    if (!problem.empty()) {
      return problem;
    }
  }
  if (!std::filesystem::exists(std::filesystem::path(PELU_WINE_PREFIX) / "pelu-prefix-ready")) {
    return std::string("no wine prefix in ") + PELU_WINE_PREFIX +
           ": ctest's wine_prefix_start makes it";
  }
  return {};
}

SessionOptions Options(SessionOptions options) {
  return Options(PELU_WINDOWS_BINARY, std::move(options));
}

SessionOptions Options(const std::string& program, SessionOptions options) {
  options.binary = PELU_WINE;
  options.arguments = WithProgram(program, options.arguments);
  std::vector<std::string> environment = Environment();
  options.environment.insert(options.environment.end(), environment.begin(), environment.end());
  return options;
}

// tmux starts the program through env, which takes the wine variables first.
MuxOptions Options(MuxOptions options) {
  std::vector<std::string> arguments = Environment();
  arguments.emplace_back(PELU_WINE);
  std::vector<std::string> program = WithProgram(PELU_WINDOWS_BINARY, options.arguments);
  arguments.insert(arguments.end(), program.begin(), program.end());
  options.binary = "/usr/bin/env";
  options.arguments = std::move(arguments);
  return options;
}

std::string WindowsName(const std::filesystem::path& unix) {
  std::string name = "Z:" + unix.string();
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

}  // namespace e2e::wine
