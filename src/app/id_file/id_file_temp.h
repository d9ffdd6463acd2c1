#pragma once

#include <sys/stat.h>

#include "app/id_file/file_calls.h"

// The new content's own file beside pelu.ID, until it takes the name. It has one fixed
// name, so that a later run finds a killed run's file without listing the folder.
namespace temp_file {

inline constexpr char Name[] = ".pelu.ID.new";

struct TempFile {
  int fd = -1;
  struct stat status {};
};

// Frees the name of what a run killed before its rename left: a regular file that no
// open file holds a lock on. Anything else there is left alone. 0 when the name is free,
// EBUSY while a live run (or something not a run's) holds it, or the errno of the failure.
int RemoveLeftover(const file_calls::Calls& calls, int dirFd);

// A new file of mode 0600, created where nothing was, and write-locked; one that another
// run takes for a leftover before the lock is given up and made again. The errno of the
// failure, EBUSY where another run holds the name, or 0.
int Create(const file_calls::Calls& calls, int dirFd, TempFile& temp);

// The name removed while the lock still holds, so no other run's file can be hit, then
// the file closed.
void Discard(const file_calls::Calls& calls, int dirFd, TempFile& temp);

}  // namespace temp_file
