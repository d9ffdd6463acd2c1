#pragma once

#include <cstdio>

#include "app/run/command_line.h"

// What --help and --version print, and the line a usage error gives.
namespace usage {

void PrintHelp(std::FILE* out);
void PrintVersion(std::FILE* out);

// One line on standard error: what is wrong and where to look.
void ReportMisuse(const CommandLine& commandLine);
void ReportUnwritableStatusDescriptor(int fd);

}  // namespace usage
