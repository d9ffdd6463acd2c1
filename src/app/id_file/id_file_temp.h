#pragma once

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <ctime>

#include "app/id_file/file_calls.h"

// The new content's own file beside pelu.ID until it takes the name. Where the file
// system can, it has no name at all until it is whole; otherwise, and on its way to
// replacing a file, it has a name of its own that no other run picks:
// ".pelu.ID." + 12 random characters of [A-Za-z0-9] + ".tmp". No run uses a fixed name,
// so no file of any name blocks a run for good.
namespace temp_file {

inline constexpr char Prefix[] = ".pelu.ID.";
inline constexpr char Suffix[] = ".tmp";
inline constexpr std::size_t RandomLength = 12;
// What a plain create asks for; the umask or the folder's default ACL takes from it.
inline constexpr mode_t PlainCreateMode = 0666;
inline constexpr std::size_t NameLength = sizeof Prefix - 1 + RandomLength + sizeof Suffix - 1;
using Name = std::array<char, NameLength + 1>;

// A live run holds such a name for microseconds; one this much older was left by a run
// that died.
inline constexpr time_t LeftoverAge = 60;

// Whether name is of the pattern.
bool IsTempName(const char* name);

// A fresh name of the pattern; 0, or the errno of the random source.
int MakeName(const file_calls::Calls& calls, Name& name);

// Whether a leftover may go: a regular file of the running user that has not changed for
// LeftoverAge seconds. Anything else of the pattern may be someone's.
bool Abandoned(const struct stat& status, uid_t user, time_t now);

// Removes the abandoned leftovers of the pattern; a folder that cannot be listed, and
// every other name, is left as it is.
void Sweep(const file_calls::Calls& calls, int dirFd);

struct TempFile {
  int fd = -1;
  struct stat status {};
  // Made under a name from the start: the file system has no unnamed files.
  bool namedFromTheStart = false;
  // Its name in the folder; empty while it has none.
  Name name{};
  [[nodiscard]] bool HasName() const { return name[0] != '\0'; }
};

// A new file: unnamed, as a plain create makes it, where the file system allows and
// unnamed is asked for; else under a fresh name, with mode 0600. 0, or the errno of the failure;
// EBUSY where no fresh name could be had.
int Create(const file_calls::Calls& calls, int dirFd, bool unnamed, TempFile& temp);

// An unnamed file given a fresh name of the pattern, so that a rename can put it in
// place. 0, or the errno of the failure.
int GiveName(const file_calls::Calls& calls, int dirFd, TempFile& temp);

// The file's name removed, where the name still is this file, then the file closed.
void Discard(const file_calls::Calls& calls, int dirFd, TempFile& temp);

}  // namespace temp_file
