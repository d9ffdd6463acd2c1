#pragma once

#include <cstddef>
#include <string_view>

// Windows' file calls take a path beyond MAX_PATH only in the \\?\ form, which Windows
// passes on without parsing it: no "/" for "\", no "." or "..". So a path gets that form
// only once it is absolute and normalized (GetFullPathNameW, GetFinalPathNameByHandleW),
// and only where it is long, so that a short one is taken as Windows always took it.
namespace long_path {

// MAX_PATH (260) less the 12 that a folder's path leaves for a name of 8.3 characters:
// CreateDirectoryW's limit, and from here on the \\?\ form is used.
inline constexpr std::size_t LongFrom = 248;

// The path that Windows takes at any length for an absolute one, with its terminating
// NUL, into out; false where it does not fit in capacity units.
bool ToLongForm(std::u16string_view full, char16_t* out, std::size_t capacity);

// The length of the drive at the start of a full path, "C:" or "\\?\C:"; 0 where it
// begins with none (a share, a device).
std::size_t DriveLength(std::u16string_view full);

}  // namespace long_path
