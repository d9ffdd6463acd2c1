#pragma once

#include <cstddef>
#include <cstdint>

// The reads the integrity check makes of a program file.
namespace program_file {

// The running program's own file; -1 where it cannot be opened.
int OpenOwn();
int Open(const char* path);
// Up to length bytes from offset, fewer only at the end; -1 on a failed read.
long ReadAt(int fd, std::uint8_t* bytes, std::size_t length, std::uint64_t offset);
void Close(int fd);

}  // namespace program_file
