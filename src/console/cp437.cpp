#include "console/cp437.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace console {
namespace {

constexpr std::array<char16_t, 256> Glyphs = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
    u' ',      u'!',      u'"',      u'#',      u'$',      u'%',      u'&',      u'\'',
    u'(',      u')',      u'*',      u'+',      u',',      u'-',      u'.',      u'/',
    u'0',      u'1',      u'2',      u'3',      u'4',      u'5',      u'6',      u'7',
    u'8',      u'9',      u':',      u';',      u'<',      u'=',      u'>',      u'?',
    u'@',      u'A',      u'B',      u'C',      u'D',      u'E',      u'F',      u'G',
    u'H',      u'I',      u'J',      u'K',      u'L',      u'M',      u'N',      u'O',
    u'P',      u'Q',      u'R',      u'S',      u'T',      u'U',      u'V',      u'W',
    u'X',      u'Y',      u'Z',      u'[',      u'\\',     u']',      u'^',      u'_',
    u'`',      u'a',      u'b',      u'c',      u'd',      u'e',      u'f',      u'g',
    u'h',      u'i',      u'j',      u'k',      u'l',      u'm',      u'n',      u'o',
    u'p',      u'q',      u'r',      u's',      u't',      u'u',      u'v',      u'w',
    u'x',      u'y',      u'z',      u'{',      u'|',      u'}',      u'~',      u'\u2302',
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',
};

// Nearest ASCII of every byte, in rows of 16; box pieces become + - |, shades #. Ä, Ö, Ü
// and ß, which a field takes, stand in lower case: a field never holds a lower-case
// letter, so the stand-in cannot be read as another character it takes.
constexpr char Ascii[] =
    " ooooooo*oo0+dd*"  // 0x00
    "><|!PS_|^v><L-^v"  // 0x10
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiaA"   // 0x80
    "EaAooouuyoucLYPf"   // 0x90
    "aiounNao?--24!<>"   // 0xA0
    "###|++++++|+++++"   // 0xB0
    "++++-++++++++-++"   // 0xC0
    "+++++++++++#####"   // 0xD0
    "asGpSsutPTOd8pen"   // 0xE0
    "=+><()/=o..vn2# ";  // 0xF0
static_assert(sizeof Ascii == 257);

// VT100 line-drawing letters: j lower right, k upper right, l upper left, m lower left,
// n cross, q horizontal, t left tee, u right tee, v bottom tee, w top tee, x vertical.
struct LinePiece {
  std::uint8_t ch;
  char letter;
};
constexpr LinePiece LinePieces[] = {
    {0xB3, 'x'}, {0xBA, 'x'}, {0xC4, 'q'}, {0xCD, 'q'},                            // lines
    {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},                            // ┌
    {0xBF, 'k'}, {0xBB, 'k'}, {0xB8, 'k'}, {0xB7, 'k'},                            // ┐
    {0xC0, 'm'}, {0xC8, 'm'}, {0xD4, 'm'}, {0xD3, 'm'},                            // └
    {0xD9, 'j'}, {0xBC, 'j'}, {0xBE, 'j'}, {0xBD, 'j'},                            // ┘
    {0xC3, 't'}, {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'},                            // ├
    {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},                            // ┤
    {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'},                            // ┬
    {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'},                            // ┴
    {0xC5, 'n'}, {0xCE, 'n'}, {0xD8, 'n'}, {0xD7, 'n'},                            // ┼
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'},                                         // shades
    {0x04, '`'}, {0xF8, 'f'}, {0xF1, 'g'}, {0xF3, 'y'}, {0xF2, 'z'}, {0xE3, '{'},  // symbols
    {0x9C, '}'}, {0xF9, '~'}, {0xFA, '~'}, {0x07, '~'}, {0x18, '-'}, {0x19, '.'},
    {0x1A, '+'}, {0x1B, ','},  // arrows
};

// The bytes whose glyphs are not ASCII's own, by glyph, for a binary search: typing and
// pasting look up every character. No glyph stands for two bytes.
struct GlyphByte {
  char32_t glyph;
  std::uint8_t ch;
};
constexpr std::size_t GlyphByteCount = (0x20 - 1) + (0x100 - 0x7F);  // 0x01-0x1F, 0x7F-0xFF
constexpr std::array<GlyphByte, GlyphByteCount> ByGlyph = [] {
  std::array<GlyphByte, GlyphByteCount> table{};
  std::size_t count = 0;
  for (std::size_t ch = 1; ch < Glyphs.size(); ++ch) {
    if (ch < 0x20 || ch >= 0x7F) {
      table[count++] = {Glyphs[ch], static_cast<std::uint8_t>(ch)};
    }
  }
  std::sort(table.begin(), table.end(),
            [](const GlyphByte& a, const GlyphByte& b) { return a.glyph < b.glyph; });
  return table;
}();

}  // namespace

char32_t Cp437Glyph(std::uint8_t ch) { return Glyphs[ch]; }

std::optional<std::uint8_t> Cp437FromUnicode(char32_t ch) {
  if (ch < 0x80) {
    return static_cast<std::uint8_t>(ch);
  }
  const auto* found =
      std::lower_bound(ByGlyph.begin(), ByGlyph.end(), ch,
                       [](const GlyphByte& entry, char32_t glyph) { return entry.glyph < glyph; });
  if (found != ByGlyph.end() && found->glyph == ch) {
    return found->ch;
  }
  return std::nullopt;
}

char Cp437Ascii(std::uint8_t ch) { return Ascii[ch]; }

char Cp437LineDrawing(std::uint8_t ch) {
  for (LinePiece piece : LinePieces) {
    if (piece.ch == ch) {
      return piece.letter;
    }
  }
  return 0;
}

bool Cp437IsBlock(std::uint8_t ch) { return ch >= 0xDB && ch <= 0xDF; }

}  // namespace console
