#pragma once

// Decomposed text (NFD, as macOS and some web forms give it) writes an umlaut as its
// letter and U+0308. Both the form and the unattended lines take A, O and U so written
// as the code page's umlauts; other combining marks stand for nothing the code page has.
namespace console {

inline constexpr char32_t CombiningDiaeresis = 0x0308;

// The precomposed character of base followed by U+0308, for A, O and U in either case
// (the German umlauts); 0 for any other base.
char32_t WithDiaeresis(char32_t base);

// A combining mark belongs to the character before it (the blocks of combining marks
// for Latin, Greek and Cyrillic text, and those for symbols and half marks).
bool IsCombiningMark(char32_t ch);

}  // namespace console
