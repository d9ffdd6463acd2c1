#pragma once

#include <cstdio>

// What --help and --version print.
namespace usage {

void PrintHelp(std::FILE* out);
void PrintVersion(std::FILE* out);

}  // namespace usage
