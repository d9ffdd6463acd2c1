#pragma once

#include <cstdint>

// How the Windows build replaces pelu.ID: ReplaceFileW with a backup name in the same
// folder, so that the old content always stands under one of its own names. Plain code
// over the three calls it makes, so that every answer of ReplaceFileW is tested on Linux.
namespace replace_file {

using Error = std::uint32_t;  // a Windows error code, 0 for success
using Name = const wchar_t*;

// ReplaceFileW's own failures, as Microsoft documents them for a call with a backup name:
inline constexpr Error UnableToRemoveReplaced = 1175;    // both keep their names
inline constexpr Error UnableToMoveReplacement = 1176;   // both keep their names
inline constexpr Error UnableToMoveReplacement2 = 1177;  // the old one is the backup now

struct Calls {
  Error (*replace)(Name replaced, Name replacement, Name backup);  // ReplaceFileW
  Error (*move)(Name from, Name to);                               // MoveFileExW, no replacing
  Error (*remove)(Name name);                                      // DeleteFileW
};

struct Outcome {
  Error error;          // 0: the new file has the name, and the backup is gone
  bool nothingChanged;  // on failure: both files still under their own names
};

// The replacement takes the name of the replaced file. Where ReplaceFileW has moved the
// old file to the backup and cannot move the new one (1177), the new one is moved to
// the name, or else the old one back; a backup that could not be removed after success
// is left to the sweep of leftovers, since its name is of their pattern.
Outcome Replace(const Calls& calls, Name replaced, Name replacement, Name backup);

}  // namespace replace_file
