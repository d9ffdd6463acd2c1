#pragma once

#include <array>
#include <cstdint>

#include "app/id_file/file_calls.h"
#include "console/byte_string.h"

inline constexpr int IdLineWidth = 32;
inline constexpr int IdLineCount = 4;
using IdLine = BasicByteString<IdLineWidth>;
using IdLineSet = std::array<IdLine, IdLineCount>;

// In the folder the program was given, never a path from outside.
inline constexpr char IdFileName[] = "pelu.ID";
// That folder unless the command line names another.
inline constexpr char CurrentFolder[] = ".";
// Each line filled with blanks to IdLineWidth, then CR LF.
inline constexpr int IdFileSize = IdLineCount * (IdLineWidth + 2);
using IdFileBytes = std::array<std::uint8_t, IdFileSize>;

IdFileBytes IdFileContent(const IdLineSet& lines);

// The folder that holds pelu.ID, opened once by main so that the existence test and the
// write find the same folder, and the file calls that reach it.
struct IdFolder {
  file_calls::Calls calls;
  int fd = AT_FDCWD;
  // Opened for reading, so that its fsync makes a rename last; a folder that may be
  // searched but not read is opened for its path only and cannot be synced.
  bool syncable = false;
  // The umask as the run started: what a plain create takes from a new file's mode.
  mode_t creationMask = 0;
  // The pending I/O result as a DOS error number, 0 when none.
  std::int16_t pending = 0;
};

// False, with folder.fd left at AT_FDCWD, when path cannot be opened as a folder.
bool OpenIdFolder(const char* path, IdFolder& folder);

// A regular file or a symbolic link of that name: what a write would replace. Looked
// at, never opened, so that a FIFO or a device is left alone.
bool IdFileExists(const IdFolder& folder);

// Whether the write may replace a pelu.ID: only once the user or the caller decided so.
enum class Overwrite : std::uint8_t { No, Yes };
enum class WriteOutcome : std::uint8_t {
  Finished,   // the outcome is the pending I/O result
  NameTaken,  // Overwrite::No, and a pelu.ID came first; nothing changed, nothing pending
};

// Replaces the file by the four lines, or leaves the old one (or its absence) as it was.
// Never writes through a link or into anything but a regular file of one name.
WriteOutcome WriteIdFile(IdFolder& folder, const IdLineSet& lines, Overwrite overwrite);

// The pending I/O result; reading it clears it.
std::int16_t IoResult(IdFolder& folder);
