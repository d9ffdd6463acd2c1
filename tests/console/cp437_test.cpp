#include "console/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

#include "support/hex.h"

namespace {

using console::Cp437Ascii;
using console::Cp437FromUnicode;
using console::Cp437Glyph;
using console::Cp437LineDrawing;

struct Known {
  std::uint8_t ch;
  char32_t glyph;
};

constexpr Known KnownGlyphs[] = {
    {0x00, U' '},      {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x1F, U'\u25BC'}, {0x41, U'A'},
    {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x81, U'\u00FC'}, {0x84, U'\u00E4'}, {0x8E, U'\u00C4'},
    {0x94, U'\u00F6'}, {0x99, U'\u00D6'}, {0x9A, U'\u00DC'}, {0xE1, U'\u00DF'}, {0x9C, U'\u00A3'},
    {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xBB, U'\u2557'}, {0xBC, U'\u255D'},
    {0xC4, U'\u2500'}, {0xC8, U'\u255A'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDA, U'\u250C'},
    {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xE6, U'\u00B5'}, {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'},
    {0xFF, U'\u00A0'},
};

TEST(Cp437, KnownGlyphs) {
  for (Known known : KnownGlyphs) {
    EXPECT_EQ(Cp437Glyph(known.ch), known.glyph) << Hex(known.ch);
  }
}

TEST(Cp437, EveryGlyphLeadsBackToItsByte) {
  for (int i = 1; i < 256; ++i) {
    auto ch = static_cast<std::uint8_t>(i);
    std::optional<std::uint8_t> back = Cp437FromUnicode(Cp437Glyph(ch));
    ASSERT_TRUE(back.has_value()) << Hex(i);
    EXPECT_EQ(*back, ch) << Hex(i) << " shares its glyph with " << Hex(*back);
  }
}

TEST(Cp437, TypedCharactersGiveTheirBytes) {
  struct Case {
    char32_t typed;
    std::optional<std::uint8_t> ch;
  };
  for (Case c :
       {Case{U'a', 'a'}, Case{U' ', ' '}, Case{U'\t', '\t'}, Case{U'\u00E4', 0x84},
        Case{U'\u00C4', 0x8E}, Case{U'\u00DF', 0xE1}, Case{U'\u00FC', 0x81}, Case{U'\u00A0', 0xFF},
        Case{U'\u20AC', std::nullopt}, Case{U'\u00C0', std::nullopt}, Case{U'\u4E2D', std::nullopt},
        Case{U'\U0001F600', std::nullopt}}) {
    EXPECT_EQ(Cp437FromUnicode(c.typed), c.ch) << Hex(static_cast<int>(c.typed));
  }
}

// A glyph two cells wide, or none, would shift everything after it on the row.
TEST(Cp437, EveryGlyphTakesOneCellInAUtf8Locale) {
  std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(Cp437Glyph(static_cast<std::uint8_t>(i)))), 1) << Hex(i);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(Cp437, AsciiStandInsArePrintableAndKeepAscii) {
  for (int i = 0; i < 256; ++i) {
    char ascii = Cp437Ascii(static_cast<std::uint8_t>(i));
    EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << Hex(i);
    if (i >= 0x20 && i < 0x7F) {
      EXPECT_EQ(ascii, static_cast<char>(i)) << Hex(i);
    }
  }
  struct Case {
    std::uint8_t ch;
    char ascii;
  };
  for (Case c :
       {Case{0xC9, '+'}, Case{0xCD, '-'}, Case{0xBA, '|'}, Case{0xB3, '|'}, Case{0xC4, '-'},
        Case{0xC5, '+'}, Case{0xB4, '+'}, Case{0x84, 'a'}, Case{0x8E, 'a'}, Case{0x99, 'o'},
        Case{0x9A, 'u'}, Case{0xE1, 's'}, Case{0x81, 'u'}, Case{0xDB, '#'}, Case{0x00, ' '}}) {
    EXPECT_EQ(Cp437Ascii(c.ch), c.ascii) << Hex(c.ch);
  }
}

TEST(Cp437, BoxPiecesDrawWithTheMatchingLineDrawingLetter) {
  struct Case {
    std::uint8_t ch;
    char letter;
  };
  for (Case c :
       {Case{0xDA, 'l'}, Case{0xC9, 'l'}, Case{0xBF, 'k'}, Case{0xBB, 'k'}, Case{0xC0, 'm'},
        Case{0xC8, 'm'}, Case{0xD9, 'j'}, Case{0xBC, 'j'}, Case{0xC4, 'q'}, Case{0xCD, 'q'},
        Case{0xB3, 'x'}, Case{0xBA, 'x'}, Case{0xC3, 't'}, Case{0xB4, 'u'}, Case{0xC2, 'w'},
        Case{0xC1, 'v'}, Case{0xCE, 'n'}, Case{0xB1, 'a'}, Case{0x41, 0},   Case{0x84, 0},
        Case{0x20, 0}}) {
    EXPECT_EQ(Cp437LineDrawing(c.ch), c.letter) << Hex(c.ch);
  }
}

// Every line piece must be a box-drawing glyph with an ASCII line or corner to match.
TEST(Cp437, LinePiecesAgreeWithTheirGlyphAndAsciiStandIn) {
  const std::string lines = "jklmnqtuvwx";
  for (int i = 0; i < 256; ++i) {
    auto ch = static_cast<std::uint8_t>(i);
    char letter = Cp437LineDrawing(ch);
    if (letter == 0 || lines.find(letter) == std::string::npos) {
      continue;
    }
    EXPECT_GE(Cp437Glyph(ch), U'\u2500') << Hex(i);
    EXPECT_LE(Cp437Glyph(ch), U'\u257F') << Hex(i);
    char ascii = Cp437Ascii(ch);
    char expected = letter == 'q' ? '-' : letter == 'x' ? '|' : '+';
    EXPECT_EQ(ascii, expected) << Hex(i);
  }
}

}  // namespace
