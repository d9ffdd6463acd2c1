#pragma once

#include <fcntl.h>

#include "app/id_file/id_file.h"

// The program keeps its folder open until it ends; a test that opens one for each case
// closes it again.
inline void CloseIdFolder(IdFolder& folder) {
  if (folder.fd >= 0) {
    folder.calls.Close(folder.fd);
  }
  folder.fd = AT_FDCWD;
  folder.syncable = false;
}
