#pragma once

#include <sys/stat.h>

#include <array>

// The new content's own file beside pelu.ID, until it takes the name.
namespace temp_file {

inline constexpr char NamePrefix[] = ".pelu.ID.";
inline constexpr int NamePrefixLength = sizeof NamePrefix - 1;
inline constexpr int NameSuffixLength = 6;
using Name = std::array<char, NamePrefixLength + NameSuffixLength + 1>;

struct TempFile {
  int fd = -1;
  Name name{};
  struct stat status {};
};

// A file of a fresh name, never one that was already there, locked while it is open so
// that no other run takes it for a dead run's leftover. The errno of the failure, or 0.
int Create(int dirFd, TempFile& temp);

// Removes what runs killed before the rename left behind: temporary files that no open
// file holds a lock on. Nothing else is touched, and a failure changes nothing.
void RemoveLeftovers(int dirFd);

}  // namespace temp_file
