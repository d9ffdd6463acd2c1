// Writes the digest of a linked program's image into its stamp; run after every link.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "app/integrity/integrity.h"

namespace {

// The host builds for other targets too: the file's own first bytes name its format.
integrity::LayoutReader FormatOf(int fd) {
  char magic[2]{};
  const bool pe =
      pread(fd, magic, sizeof magic, 0) == sizeof magic && magic[0] == 'M' && magic[1] == 'Z';
  return pe ? integrity::ReadPeLayout : integrity::ReadElfLayout;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PROGRAM\n", argv[0]);
    return 2;
  }
  const char* path = argv[1];
  int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    std::perror(path);
    return 1;
  }
  const integrity::LayoutReader format = FormatOf(fd);
  integrity::ImageStamp stamp = integrity::ReadImageStamp(file_calls::Calls{}, fd, format);
  if (!stamp.readable || !stamp.found) {
    std::fprintf(
        stderr, "%s: %s\n", path,
        stamp.readable ? "no single integrity stamp in the loaded image" : "cannot be read");
    close(fd);
    return 1;
  }
  ssize_t written = pwrite(fd, stamp.computed.data(), stamp.computed.size(), stamp.digestOffset);
  if (written != static_cast<ssize_t>(stamp.computed.size()) || close(fd) != 0) {
    std::perror(path);
    return 1;
  }
  if (integrity::CheckFile(file_calls::Calls{}, path, format) != integrity::Verdict::Intact) {
    std::fprintf(stderr, "%s: the stamp does not check out after writing\n", path);
    return 1;
  }
  return 0;
}
