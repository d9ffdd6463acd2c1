#pragma once

#include <cstddef>
#include <cstdio>

// The program's own text on standard output or standard error, in UTF-8. On Windows a
// console takes it as UTF-16 (WriteConsoleW), so that every character shows whatever the
// console's code page; a file or a pipe gets the bytes as they are, as on Linux.
namespace text_output {

// Writes the text and flushes the stream; false where that failed.
bool Write(std::FILE* stream, const char* utf8, std::size_t length);

}  // namespace text_output
