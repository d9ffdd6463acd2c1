#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "app/id_file/file_calls.h"
#include "app/id_file/id_file.h"

// Writing the existing file over where the folder takes no new file.
namespace in_place {

// pelu.ID as opened for the write: never through a link, a regular file, locked.
struct ExistingFile {
  int fd = -1;
  struct stat status {};
  bool readable = false;  // its old content can be read, and so put back
};

// Whether the file may be written over: readable and not longer than what is kept, so
// that its old content can be put back; of one name only, so that no other name's file
// changes with it; and the writer's own, or root writes it.
bool Possible(const ExistingFile& file, uid_t writer);

// The new bytes over the old ones, then the file cut to their length. A failure puts the
// old content back; the DOS error number, DosDataError when that failed too, 0 when
// written.
std::int16_t Write(const file_calls::Calls& calls, const ExistingFile& file,
                   const IdFileBytes& bytes);

}  // namespace in_place
