#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// What the integrity digest covers of a program file, as the reader of its format (ELF
// on Linux, PE on Windows) finds it in the headers.
namespace integrity {

// A file too short for what its headers promise, or no image of this format at all, is
// no image; only a failed read leaves the file unchecked.
enum class ReadResult : std::uint8_t { Complete, NoImage, Failed };

struct FileRange {
  std::uint64_t offset;
  std::uint64_t length;
};

inline constexpr std::size_t MaxLayoutHeaderLength = 4096;
inline constexpr int MaxLayoutPieces = 96;
inline constexpr int MaxLayoutZeroed = 2;

struct ImageLayout {
  // Digested first, as the reader keeps them (fields that may change already zeroed).
  std::array<std::uint8_t, MaxLayoutHeaderLength> header;
  std::size_t headerLength;
  // Then these, in this order, through the stamp search.
  std::array<FileRange, MaxLayoutPieces> pieces;
  int pieceCount;
  // Bytes that count as zeros wherever a piece holds them.
  std::array<FileRange, MaxLayoutZeroed> zeroed;
  int zeroedCount;
};

// Header bytes at a file offset; fewer than asked for is no image.
using HeaderReader = ReadResult (*)(void* context, void* buffer, std::size_t length,
                                    std::uint64_t offset);

// The layout of an image of one format: an ELF image of this build's class and byte order,
// or a PE32+ image for x86-64, read field by field so that any host reads it.
using LayoutReader = ReadResult (*)(HeaderReader read, void* context, ImageLayout& layout);
ReadResult ReadElfLayout(HeaderReader read, void* context, ImageLayout& layout);
ReadResult ReadPeLayout(HeaderReader read, void* context, ImageLayout& layout);

// The reader of the format this build's own program has.
LayoutReader ProgramFormat();

}  // namespace integrity
