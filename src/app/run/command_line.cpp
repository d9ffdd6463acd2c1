#include "app/run/command_line.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view OptionsEnd = "--";

enum class Option : std::uint8_t {
  From,
  Overwrite,
  Directory,
  StatusFd,
  Print,
  Check,
  Edit,
  Plain,
  Help,
  Version,
};

struct OptionName {
  std::string_view name;
  Option option;
  bool takesValue;
};

constexpr OptionName Options[] = {
    {"--from", Option::From, true},
    {"--overwrite", Option::Overwrite, false},
    {"--directory", Option::Directory, true},
    {"--status-fd", Option::StatusFd, true},
    {"--print", Option::Print, false},
    {"--check", Option::Check, false},
    {"--edit", Option::Edit, false},
    {"--plain", Option::Plain, false},
    {"--help", Option::Help, false},
    {"--version", Option::Version, false},
    {"-h", Option::Help, false},
};

// One dash and more is an option wherever it stands; a lone "-" is the parameter "-".
bool IsOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

bool IsLongOption(std::string_view argument) {
  return argument.substr(0, OptionsEnd.size()) == OptionsEnd;
}

void Misuse(CommandLine& commandLine, const char* what, const char* offending = nullptr) {
  if (commandLine.misuse == nullptr) {
    commandLine.misuse = what;
    commandLine.offending = offending;
  }
}

// The parameter is the first run above the blank; arguments count as separated by one.
void TakeParameterText(CommandLine& commandLine, bool& parameterDone, const char* argument) {
  for (const char* c = argument; *c != '\0' && !parameterDone; ++c) {
    auto ch = static_cast<std::uint8_t>(*c);
    if (ch > ' ') {
      commandLine.parameter.Append(ch);
    } else if (!commandLine.parameter.Empty()) {
      parameterDone = true;
    }
  }
  if (!commandLine.parameter.Empty()) {
    parameterDone = true;
  }
}

bool ParseDescriptor(const char* text, int& fd) {
  const char* end = text + std::strlen(text);
  auto [stop, error] = std::from_chars(text, end, fd);
  return text != end && stop == end && error == std::errc() && fd >= 0;
}

// What was asked for, before the modes are checked against one another.
struct Seen {
  const char* from = nullptr;
  const char* directory = nullptr;
  const char* statusFd = nullptr;
  bool overwrite = false;
  bool print = false;
  bool check = false;
  bool edit = false;
  bool plain = false;
  bool help = false;
  bool version = false;
};

void Take(CommandLine& commandLine, Seen& seen, Option option, const char* argument,
          const char* value) {
  auto once = [&](bool& given) {
    if (given) {
      Misuse(commandLine, "option given twice", argument);
    }
    given = true;
  };
  auto onceValue = [&](const char*& given) {
    if (given != nullptr) {
      Misuse(commandLine, "option given twice", argument);
    }
    given = value;
  };
  switch (option) {
    case Option::From:
      onceValue(seen.from);
      break;
    case Option::Directory:
      onceValue(seen.directory);
      break;
    case Option::StatusFd:
      onceValue(seen.statusFd);
      if (!ParseDescriptor(value, commandLine.statusFd)) {
        commandLine.statusFd = -1;
        Misuse(commandLine, "--status-fd expects a descriptor number", value);
      }
      break;
    case Option::Overwrite:
      once(seen.overwrite);
      break;
    case Option::Print:
      once(seen.print);
      break;
    case Option::Check:
      once(seen.check);
      break;
    case Option::Edit:
      once(seen.edit);
      break;
    case Option::Plain:
      once(seen.plain);
      break;
    case Option::Help:
      once(seen.help);
      break;
    case Option::Version:
      once(seen.version);
      break;
  }
}

// --help and --version answer whatever else was given; the modes exclude one another.
void ChooseMode(CommandLine& commandLine, const Seen& seen) {
  commandLine.fromPath = seen.from;
  commandLine.overwrite = seen.overwrite;
  commandLine.directory = seen.directory;
  // --from with --edit is the form filled from the file, not the unattended mode.
  const bool fromToEdit = seen.from != nullptr && seen.edit;
  const int modes = (seen.from != nullptr ? 1 : 0) + (seen.print ? 1 : 0) + (seen.check ? 1 : 0) +
                    (seen.edit ? 1 : 0) - (fromToEdit ? 1 : 0);
  if (seen.help) {
    commandLine.mode = RunMode::Help;
  } else if (seen.version) {
    commandLine.mode = RunMode::Version;
  } else if (modes > 1) {
    Misuse(commandLine,
           "--from, --print, --check and --edit exclude one another, but for --from with --edit");
  } else if (seen.overwrite && seen.edit) {
    Misuse(commandLine, "--overwrite does not go with --edit: the form asks");
  } else if (seen.overwrite && seen.from == nullptr) {
    Misuse(commandLine, "--overwrite goes only with --from");
  } else if (seen.plain && ((seen.from != nullptr && !seen.edit) || seen.print || seen.check)) {
    Misuse(commandLine, "--plain goes only with the form, --edit too");
  } else if (seen.edit) {
    commandLine.mode = RunMode::Edit;
  } else if (seen.from != nullptr) {
    commandLine.mode = RunMode::Unattended;
  } else if (seen.print) {
    commandLine.mode = RunMode::Print;
  } else if (seen.check) {
    commandLine.mode = RunMode::Check;
  }
  commandLine.plain = seen.plain;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine commandLine;
  Seen seen;
  bool optionsEnded = false;
  bool parameterDone = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    const std::string_view text(argument);
    if (optionsEnded || !IsOption(text)) {
      TakeParameterText(commandLine, parameterDone, argument);
      continue;
    }
    if (text == OptionsEnd) {
      optionsEnded = true;
      continue;
    }
    // Only the long options take "=VALUE".
    const std::size_t equals = IsLongOption(text) ? text.find('=') : std::string_view::npos;
    const std::string_view name = text.substr(0, equals);
    const OptionName* known = nullptr;
    for (const OptionName& option : Options) {
      if (option.name == name) {
        known = &option;
      }
    }
    if (known == nullptr) {
      Misuse(commandLine, "unknown option", argument);
      continue;
    }
    const char* value = nullptr;
    if (equals != std::string_view::npos) {
      value = argument + equals + 1;
      if (!known->takesValue) {
        Misuse(commandLine, "option takes no value", argument);
        continue;
      }
    } else if (known->takesValue) {
      // A following long option is no value: "--from --overwrite" lacks its file. One dash
      // and more may be a value: a file "-x", a descriptor "-1" reported as no number.
      if (i + 1 >= argc || IsLongOption(argv[i + 1])) {
        Misuse(commandLine, "option needs a value", argument);
        continue;
      }
      value = argv[++i];
    }
    if (value != nullptr && *value == '\0') {
      Misuse(commandLine, "option with an empty value", argument);
      continue;
    }
    Take(commandLine, seen, known->option, argument, value);
  }
  ChooseMode(commandLine, seen);
  return commandLine;
}
