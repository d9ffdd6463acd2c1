#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "app/id_file.h"

// Writing the existing file over where the directory takes no new file.
namespace in_place {

// pelu.ID as opened for the write: never through a link, a regular file, locked.
struct ExistingFile {
  int fd = -1;
  struct stat status {};
  bool readable = false;  // its old content can be read, and so put back
};

// Whether the old content can be kept to be put back: the file is readable and not
// longer than what is kept.
bool Possible(const ExistingFile& file);

// The new bytes over the old ones, then the file cut to their length. A failure puts the
// old content back; the DOS error number, DosDataError when that failed too, 0 when
// written.
std::int16_t Write(const ExistingFile& file, const IdFileBytes& bytes);

}  // namespace in_place
