#include "console/combining_marks.h"

namespace console {

char32_t WithDiaeresis(char32_t base) {
  switch (base) {
    case U'A':
      return U'\u00C4';
    case U'O':
      return U'\u00D6';
    case U'U':
      return U'\u00DC';
    case U'a':
      return U'\u00E4';
    case U'o':
      return U'\u00F6';
    case U'u':
      return U'\u00FC';
    default:
      return 0;
  }
}

bool IsCombiningMark(char32_t ch) {
  struct Block {
    char32_t first;
    char32_t last;
  };
  constexpr Block Blocks[] = {
      {0x0300, 0x036F},  // Combining Diacritical Marks
      {0x0483, 0x0489},  // Cyrillic
      {0x1AB0, 0x1AFF},  // Combining Diacritical Marks Extended
      {0x1DC0, 0x1DFF},  // Combining Diacritical Marks Supplement
      {0x20D0, 0x20FF},  // Combining Diacritical Marks for Symbols
      {0xFE20, 0xFE2F},  // Combining Half Marks
  };
  for (const Block& block : Blocks) {
    if (ch >= block.first && ch <= block.last) {
      return true;
    }
  }
  return false;
}

}  // namespace console
