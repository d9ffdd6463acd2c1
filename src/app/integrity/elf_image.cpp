#include <link.h>

#include <cstring>

#include "app/integrity/image_layout.h"

namespace integrity {
namespace {

using ElfHeader = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

#if __SIZEOF_POINTER__ == 8
constexpr unsigned char NativeClass = ELFCLASS64;
#else
constexpr unsigned char NativeClass = ELFCLASS32;
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char NativeData = ELFDATA2LSB;
#else
constexpr unsigned char NativeData = ELFDATA2MSB;
#endif

constexpr int MaxProgramHeaders = 64;
static_assert(sizeof(ElfHeader) + MaxProgramHeaders * sizeof(ProgramHeader) <=
              MaxLayoutHeaderLength);
static_assert(MaxProgramHeaders <= MaxLayoutPieces);

// The ELF header fields strip rewrites: where the section headers are and how many.
constexpr FileRange StripFields[] = {
    {offsetof(ElfHeader, e_shoff), sizeof(ElfHeader::e_shoff)},
    // e_shentsize, e_shnum, e_shstrndx
    {offsetof(ElfHeader, e_shentsize), sizeof(ElfHeader) - offsetof(ElfHeader, e_shentsize)},
};
static_assert(sizeof StripFields / sizeof StripFields[0] <= MaxLayoutZeroed);

bool IsNativeElf(const ElfHeader& header) {
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
         header.e_ident[EI_CLASS] == NativeClass && header.e_ident[EI_DATA] == NativeData &&
         header.e_phentsize == sizeof(ProgramHeader) && header.e_phnum > 0 &&
         header.e_phnum <= MaxProgramHeaders;
}

}  // namespace

// The ELF header (its strip fields zeroed) and the program headers, then every loadable
// segment's bytes in the file.
ReadResult ReadElfLayout(HeaderReader read, void* context, ImageLayout& layout) {
  ElfHeader header{};
  ReadResult result = read(context, &header, sizeof header, 0);
  if (result != ReadResult::Complete) {
    return result;
  }
  if (!IsNativeElf(header)) {
    return ReadResult::NoImage;
  }
  ProgramHeader segments[MaxProgramHeaders]{};
  const std::size_t segmentsLength = header.e_phnum * sizeof(ProgramHeader);
  result = read(context, segments, segmentsLength, header.e_phoff);
  if (result != ReadResult::Complete) {
    return result;
  }
  layout.zeroedCount = 0;
  for (const FileRange& field : StripFields) {
    layout.zeroed[static_cast<std::size_t>(layout.zeroedCount++)] = field;
    std::memset(reinterpret_cast<std::uint8_t*>(&header) + field.offset, 0, field.length);
  }
  std::memcpy(layout.header.data(), &header, sizeof header);
  std::memcpy(layout.header.data() + sizeof header, segments, segmentsLength);
  layout.headerLength = sizeof header + segmentsLength;
  layout.pieceCount = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    if (segments[i].p_type == PT_LOAD) {
      layout.pieces[static_cast<std::size_t>(layout.pieceCount++)] =
          FileRange{segments[i].p_offset, segments[i].p_filesz};
    }
  }
  return ReadResult::Complete;
}

}  // namespace integrity
