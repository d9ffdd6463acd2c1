#pragma once

#include <cstddef>
#include <cstdint>

// The file --from reads, taken byte for byte as it is.
namespace input_file {

// A descriptor for the file, or standard input; -1 with errno set.
int Open(const char* path, bool standardInput);
// Up to length bytes, fewer only at the end; 0 at the end, -1 with errno set.
long Read(int fd, std::uint8_t* bytes, std::size_t length);
// Standard input stays open.
void Close(int fd, bool standardInput);

}  // namespace input_file
