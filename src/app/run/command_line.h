#pragma once

#include <cstdint>

#include "console/byte_string.h"

// Every argument of a dash and more characters is one of the program's own options ("-h"
// is --help), in any position, up to a "--" that ends them. Of the other arguments, a lone
// "-" among them, the first is the form's parameter; the rest are ignored, as a DOS
// command line's further parameters were.
enum class RunMode : std::uint8_t { Form, Edit, Help, Version, Unattended, Print, Check };

struct CommandLine {
  RunMode mode = RunMode::Form;
  // The first run of characters above the blank in the arguments that are no options,
  // joined by blanks as a DOS command line would hold them.
  ByteString parameter;
  // Unattended, or Edit filled from a file: the file, "-" for standard input.
  const char* fromPath = nullptr;
  bool overwrite = false;           // Unattended: --overwrite was given
  const char* directory = nullptr;  // --directory: the folder of pelu.ID, else the current one
  int statusFd = -1;                // --status-fd, -1 without
  bool plain = false;               // --plain: Form or Edit as lines of text
  // The first usage error, nullptr when there is none; offending is the argument
  // concerned, if any. The rest is still read, so that --status-fd is known.
  const char* misuse = nullptr;
  const char* offending = nullptr;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
