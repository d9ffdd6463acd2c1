#include "app/reports/catalog.h"

#include <cstdint>
#include <cstring>

namespace catalog {

namespace {

// The GNU .mo layout, little-endian as the build asks msgfmt for: a header of 32-bit
// words, then two tables of (length, offset) pairs, the English sorted as strcmp sorts.
alignas(4) constexpr unsigned char Compiled[] = {
#include "app/catalog_de.inc"
};

constexpr std::uint32_t Magic = 0x950412DE;
constexpr std::size_t CountAt = 8;
constexpr std::size_t OriginalsAt = 12;
constexpr std::size_t TranslationsAt = 16;
constexpr std::size_t EntrySize = 8;

std::uint32_t Word(std::size_t at) {
  return static_cast<std::uint32_t>(Compiled[at]) |
         static_cast<std::uint32_t>(Compiled[at + 1]) << 8U |
         static_cast<std::uint32_t>(Compiled[at + 2]) << 16U |
         static_cast<std::uint32_t>(Compiled[at + 3]) << 24U;
}

const char* Text(std::size_t table, std::uint32_t index) {
  return reinterpret_cast<const char*>(Compiled + Word(table + index * EntrySize + 4));
}

}  // namespace

const char* German(const char* english) {
  if (Word(0) != Magic || *english == '\0') {
    return nullptr;
  }
  const std::size_t originals = Word(OriginalsAt);
  std::uint32_t low = 0;
  std::uint32_t high = Word(CountAt);
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    const int order = std::strcmp(english, Text(originals, middle));
    if (order == 0) {
      return Text(Word(TranslationsAt), middle);
    }
    if (order < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return nullptr;
}

}  // namespace catalog
