#include "app/integrity/program_file.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/sysmacros.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "app/integrity/image_layout.h"

namespace integrity {
namespace {

constexpr char ExecutableLink[] = "/proc/self/exe";
constexpr char Mappings[] = "/proc/self/maps";
constexpr int MappingsChunk = 4096;
// A line: the addresses, rights, offset, device and inode, then a path of up to 4096.
constexpr int LineLength = 4096 + 128;

struct Mapping {
  bool found = false;
  dev_t device = 0;
  ino_t inode = 0;
  char path[LineLength]{};
};

// The kernel writes a line end in a path as \012.
void CopyPath(const char* from, char* to) {
  for (; *from != '\0'; ++from, ++to) {
    if (from[0] == '\\' && from[1] == '0' && from[2] == '1' && from[3] == '2') {
      *to = '\n';
      from += 3;
    } else {
      *to = *from;
    }
  }
  *to = '\0';
}

void TakeLine(const char* line, std::uintptr_t code, Mapping& mapping) {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  unsigned major = 0;
  unsigned minor = 0;
  std::uintmax_t inode = 0;
  int pathAt = 0;
  if (mapping.found ||
      std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %*s %*s %x:%x %ju %n", &start, &end, &major,
                  &minor, &inode, &pathAt) != 5 ||
      code < start || code >= end || line[pathAt] != '/') {
    return;
  }
  mapping.found = true;
  mapping.device = makedev(major, minor);
  mapping.inode = static_cast<ino_t>(inode);
  CopyPath(line + pathAt, mapping.path);
}

// The mapping that holds this code.
Mapping FindCodeMapping(const file_calls::Calls& calls) {
  Mapping mapping;
  int fd = calls.OpenAt(AT_FDCWD, Mappings, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return mapping;
  }
  const auto code = reinterpret_cast<std::uintptr_t>(&OpenProgramFile);
  char chunk[MappingsChunk];
  char line[LineLength];
  int used = 0;
  for (ssize_t got = 0; (got = calls.Read(fd, chunk, sizeof chunk)) > 0;) {
    for (ssize_t i = 0; i < got; ++i) {
      if (chunk[i] == '\n') {
        line[used] = '\0';
        TakeLine(line, code, mapping);
        used = 0;
      } else if (used < LineLength - 1) {
        line[used++] = chunk[i];
      }
    }
  }
  calls.Close(fd);
  return mapping;
}

bool Holds(const file_calls::Calls& calls, int fd, const Mapping& mapping) {
  struct stat status {};
  return calls.Stat(fd, status) == 0 && status.st_dev == mapping.device &&
         status.st_ino == mapping.inode;
}

}  // namespace

int OpenMappedProgramFile(const file_calls::Calls& calls) {
  int fd = calls.OpenAt(AT_FDCWD, ExecutableLink, O_RDONLY | O_CLOEXEC);
  const Mapping mapping = FindCodeMapping(calls);
  if (!mapping.found || (fd >= 0 && Holds(calls, fd, mapping))) {
    return fd;
  }
  if (fd >= 0) {
    calls.Close(fd);  // the loader's file
  }
  fd = calls.OpenAt(AT_FDCWD, mapping.path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && !Holds(calls, fd, mapping)) {
    calls.Close(fd);  // another file under that name since the start
    return -1;
  }
  return fd;
}

int OpenProgramFile(const file_calls::Calls& calls) {
  // The kernel loaded an interpreter for this program, so the file it ran is this one.
  if (getauxval(AT_BASE) != 0) {
    return calls.OpenAt(AT_FDCWD, ExecutableLink, O_RDONLY | O_CLOEXEC);
  }
  return OpenMappedProgramFile(calls);
}

LayoutReader ProgramFormat() { return ReadElfLayout; }

}  // namespace integrity
