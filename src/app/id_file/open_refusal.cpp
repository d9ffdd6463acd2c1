#include "app/id_file/open_refusal.h"

#include <fcntl.h>

#include <cerrno>

namespace file_calls {

int RefusedOpen(int flags, OpenedKind opened) {
  const bool wantsFolder = (flags & O_DIRECTORY) != 0;
  const int access = flags & (O_RDONLY | O_WRONLY | O_RDWR);
  if (opened.link && (flags & O_NOFOLLOW) != 0) {
    return ELOOP;
  }
  // A link or junction opened without following is no folder, and the calls below its
  // path would follow it again each time.
  if (wantsFolder && (!opened.folder || opened.link)) {
    return ENOTDIR;
  }
  if (!wantsFolder && opened.folder && access != O_RDONLY) {
    return EISDIR;
  }
  return 0;
}

}  // namespace file_calls
