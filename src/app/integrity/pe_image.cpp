#include <cstring>

#include "app/integrity/image_layout.h"

// The PE format as Windows loads it, read field by field in little-endian order, so that
// the stamp tool reads it on any host.
namespace integrity {
namespace {

constexpr std::uint32_t NewHeaderPointer = 0x3C;  // in the DOS header: where "PE\0\0" is
constexpr std::uint16_t Amd64Machine = 0x8664;
constexpr std::uint16_t Pe32PlusMagic = 0x20B;
constexpr std::size_t FileHeaderLength = 20;
constexpr std::size_t SectionHeaderLength = 40;
// Offsets in the optional header of PE32+.
constexpr std::size_t SizeOfHeadersField = 60;
constexpr std::size_t CheckSumField = 64;
constexpr std::size_t DirectoryCountField = 108;
constexpr std::size_t Directories = 112;
constexpr std::size_t DirectoryEntryLength = 8;
constexpr std::uint32_t CertificateDirectory = 4;
constexpr std::size_t OptionalHeaderLength = Directories + 16 * DirectoryEntryLength;
constexpr int MaxSections = MaxLayoutPieces - 1;  // the headers are the first piece

std::uint32_t Little(const std::uint8_t* bytes, int length) {
  std::uint32_t value = 0;
  for (int i = length - 1; i >= 0; --i) {
    value = value << 8 | bytes[i];
  }
  return value;
}

}  // namespace

// The headers up to SizeOfHeaders (CheckSum and the certificate table's entry zeroed),
// then each section's bytes in the file; the certificate itself lies behind them.
ReadResult ReadPeLayout(HeaderReader read, void* context, ImageLayout& layout) {
  std::uint8_t dos[NewHeaderPointer + 4];
  ReadResult result = read(context, dos, sizeof dos, 0);
  if (result != ReadResult::Complete) {
    return result;
  }
  if (dos[0] != 'M' || dos[1] != 'Z') {
    return ReadResult::NoImage;
  }
  const std::uint32_t pe = Little(dos + NewHeaderPointer, 4);
  std::uint8_t headers[4 + FileHeaderLength + OptionalHeaderLength]{};
  result = read(context, headers, 4 + FileHeaderLength + 2, pe);
  if (result != ReadResult::Complete) {
    return result;
  }
  const std::uint8_t* file = headers + 4;
  const std::uint32_t sections = Little(file + 2, 2);
  const std::uint32_t optionalLength = Little(file + 16, 2);
  if (std::memcmp(headers, "PE\0\0", 4) != 0 || Little(file, 2) != Amd64Machine ||
      Little(file + FileHeaderLength, 2) != Pe32PlusMagic || sections == 0 ||
      sections > MaxSections || optionalLength < Directories) {
    return ReadResult::NoImage;
  }
  const std::uint64_t optional = pe + 4 + FileHeaderLength;
  const std::size_t kept =
      optionalLength < OptionalHeaderLength ? optionalLength : OptionalHeaderLength;
  result = read(context, headers + 4 + FileHeaderLength, kept, optional);
  if (result != ReadResult::Complete) {
    return result;
  }
  const std::uint8_t* options = file + FileHeaderLength;
  layout.headerLength = 0;
  layout.pieceCount = 0;
  layout.pieces[static_cast<std::size_t>(layout.pieceCount++)] =
      FileRange{0, Little(options + SizeOfHeadersField, 4)};
  layout.zeroedCount = 0;
  layout.zeroed[static_cast<std::size_t>(layout.zeroedCount++)] =
      FileRange{optional + CheckSumField, 4};
  const std::uint64_t certificateEntry = Directories + CertificateDirectory * DirectoryEntryLength;
  if (Little(options + DirectoryCountField, 4) > CertificateDirectory &&
      certificateEntry + DirectoryEntryLength <= optionalLength) {
    layout.zeroed[static_cast<std::size_t>(layout.zeroedCount++)] =
        FileRange{optional + certificateEntry, DirectoryEntryLength};
  }
  const std::uint64_t table = optional + optionalLength;
  for (std::uint32_t i = 0; i < sections; ++i) {
    std::uint8_t section[SectionHeaderLength];
    result = read(context, section, sizeof section, table + i * SectionHeaderLength);
    if (result != ReadResult::Complete) {
      return result;
    }
    const std::uint32_t size = Little(section + 16, 4);
    const std::uint32_t offset = Little(section + 20, 4);
    if (size > 0 && offset > 0) {
      layout.pieces[static_cast<std::size_t>(layout.pieceCount++)] = FileRange{offset, size};
    }
  }
  return ReadResult::Complete;
}

}  // namespace integrity
