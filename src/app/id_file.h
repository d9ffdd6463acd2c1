#pragma once

#include <array>
#include <cstdint>

#include "console/byte_string.h"

inline constexpr int IdLineWidth = 32;
inline constexpr int IdLineCount = 4;
using IdLine = BasicByteString<IdLineWidth>;
using IdLineSet = std::array<IdLine, IdLineCount>;

// In the current directory, never a path from outside.
inline constexpr char IdFileName[] = "pelu.ID";
// Each line filled with blanks to IdLineWidth, then CR LF.
inline constexpr int IdFileSize = IdLineCount * (IdLineWidth + 2);
using IdFileBytes = std::array<std::uint8_t, IdFileSize>;

IdFileBytes IdFileContent(const IdLineSet& lines);

// A regular file or a symbolic link of that name: what a write would replace. Looked
// at, never opened, so that a FIFO or a device is left alone.
bool IdFileExists();

// Replaces the file by the four lines, or leaves the old one (or its absence) as it was;
// the outcome becomes the pending I/O result. Never writes through a link or into
// anything but a regular file.
void WriteIdFile(const IdLineSet& lines);

// The pending I/O result as a DOS error number, 0 when none; reading it clears it.
std::int16_t IoResult();
