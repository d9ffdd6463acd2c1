#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/file_calls.h"
#include "app/run_modes.h"

namespace run_modes {

void OpenFolder(const CommandLine& commandLine, Folder& folder) {
  folder.fd = AT_FDCWD;
  folder.opened = true;
  folder.error = 0;
  std::snprintf(folder.name, sizeof folder.name, "%s", IdFileName);
  const char* directory = commandLine.directory;
  if (directory == nullptr) {
    return;
  }
  const std::size_t length = std::strlen(directory);
  const char* separator = length > 0 && directory[length - 1] == '/' ? "" : "/";
  std::snprintf(folder.name, sizeof folder.name, "%s%s%s", directory, separator, IdFileName);
  folder.fd = file_calls::Restarting([&] {
    return file_calls::Calls.openat(AT_FDCWD, directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  });
  if (folder.fd < 0) {
    folder.opened = false;
    folder.error = errno;
  }
}

}  // namespace run_modes
