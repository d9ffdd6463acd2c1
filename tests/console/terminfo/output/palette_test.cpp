#include "console/terminfo/output/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include "console/terminfo/output/rendition_change.h"
#include "console/terminfo/painted_terminal.h"
#include "support/term_caps.h"

namespace console {
void PrintTo(const Rendition& r, std::ostream* os) {
  *os << "fg " << r.foreground << " bg " << r.background << (r.bold ? " bold" : "")
      << (r.reverse ? " reverse" : "") << (r.blink ? " blink" : "")
      << (r.lineDrawing ? " line drawing" : "");
}
}  // namespace console

namespace {

using console::Rendition;

console::TermCaps CapsOf(const char* term) {
  console::TermCaps caps{};
  EXPECT_TRUE(LoadCapsOf(term, caps)) << term;
  return caps;
}

std::string TestName(std::string name) {
  for (char& ch : name) {
    ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  return name;
}

Rendition Colors(int fg, int bg, bool bold = false, bool blink = false) {
  Rendition r;
  r.foreground = static_cast<std::int16_t>(fg);
  r.background = static_cast<std::int16_t>(bg);
  r.bold = bold;
  r.blink = blink;
  return r;
}

Rendition Plain(bool bold, bool reverse, bool blink = false) {
  Rendition r;
  r.bold = bold;
  r.reverse = reverse;
  r.blink = blink;
  return r;
}

struct RenditionCase {
  const char* term;
  Attr attr;
  bool brightBackground;
  Rendition expected;
};

// PC 0x4E is yellow (14) on red (4), 0x1F white on blue, 0x70 black on light grey; bit 7
// blinks unless it brightens the background.
const RenditionCase Renditions[] = {
    {"xterm-256color", 0x07, false, Colors(7, 0)},
    {"xterm-256color", 0x4E, false, Colors(11, 1)},
    {"xterm-256color", 0x1F, false, Colors(15, 4)},
    {"xterm-256color", 0x70, false, Colors(0, 7)},
    {"xterm-256color", 0x9F, false, Colors(15, 4, false, true)},
    {"xterm-256color", 0x9F, true, Colors(15, 12)},
    {"xterm", 0x07, false, Colors(7, 0)},
    {"xterm", 0x4E, false, Colors(3, 1, true)},
    {"xterm", 0x9F, false, Colors(7, 4, true, true)},
    {"xterm", 0x9F, true, Colors(7, 4, true)},
    {"linux", 0x3E, false, Colors(3, 6, true)},
    {"vt100", 0x07, false, Plain(false, false)},
    {"vt100", 0x70, false, Plain(false, true)},
    {"vt100", 0x0F, false, Plain(true, false)},
    {"vt100", 0x4E, false, Plain(true, false)},
    {"vt100", 0x8F, false, Plain(true, false, true)},
    {"xterm-mono", 0x1F, false, Plain(true, false)},
    {"xterm-mono", 0x78, false, Plain(false, true)},
};

class PaletteRenditions : public ::testing::TestWithParam<RenditionCase> {};

TEST_P(PaletteRenditions, AttributeToTheTerminalsRendition) {
  const RenditionCase& c = GetParam();
  console::Palette palette(CapsOf(c.term), GlyphsFor(Encoding::Utf8));
  palette.SetBrightBackground(c.brightBackground);
  EXPECT_EQ(palette.ShapeOf(console::Cell{'A', c.attr}).rendition, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Terminals, PaletteRenditions, ::testing::ValuesIn(Renditions),
                         [](const ::testing::TestParamInfo<RenditionCase>& info) {
                           char attr[8];
                           std::snprintf(attr, sizeof attr, "%02X", info.param.attr);
                           return TestName(std::string(info.param.term) + "_" + attr +
                                           (info.param.brightBackground ? "_bright" : ""));
                         });

struct GlyphCase {
  const char* term;  // nullptr: xterm-256color without line drawing
  Encoding encoding;
  std::uint8_t ch;
  std::string bytes;
  bool lineDrawing;
  bool reverse;  // a block as a reversed blank
};

const GlyphCase Glyphs[] = {
    {"xterm-256color", Encoding::Utf8, 0xCD, "\u2550", false, false},
    {"xterm-256color", Encoding::Utf8, 0xDB, "\u2588", false, false},
    {"xterm-256color", Encoding::Utf8, 0x8E, "\u00c4", false, false},
    {"xterm-256color", Encoding::Utf8, 0x00, " ", false, false},
    {"xterm-256color", Encoding::Ascii, 'A', "A", false, false},
    {"xterm-256color", Encoding::Ascii, 0xCD, "q", true, false},
    {"xterm-256color", Encoding::Ascii, 0xC9, "l", true, false},
    {"xterm-256color", Encoding::Ascii, 0xDB, " ", false, true},
    {"xterm-256color", Encoding::Ascii, 0x8E, "a", false, false},
    {"xterm-256color", Encoding::Latin1, 0x8E, "\xC4", false, false},
    {"xterm-256color", Encoding::Latin1, 0xE1, "\xDF", false, false},
    {"xterm-256color", Encoding::Latin1, 0xBA, "x", true, false},
    {"xterm-256color", Encoding::Latin1, 0xDF, " ", false, true},
    {"xterm", Encoding::Ascii, 0xBC, "j", true, false},
    {"linux", Encoding::Latin1, 0xC8, "m", true, false},
    {"linux", Encoding::Utf8, 0xC8, "\u255a", false, false},
    {"vt100", Encoding::Ascii, 0xBB, "k", true, false},
    {"vt100", Encoding::Ascii, 0xB1, "a", true, false},
    {"xterm-mono", Encoding::Ascii, 0xCD, "q", true, false},
    {nullptr, Encoding::Ascii, 0xCD, "-", false, false},
    {nullptr, Encoding::Ascii, 0xBA, "|", false, false},
};

class PaletteGlyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(PaletteGlyphs, CharacterToTheLocalesBytes) {
  const GlyphCase& c = GetParam();
  console::TermCaps caps = CapsOf(c.term != nullptr ? c.term : "xterm-256color");
  if (c.term == nullptr) {
    caps.acsChars = nullptr;
  }
  console::Palette palette(caps, GlyphsFor(c.encoding));
  console::Shape shape = palette.ShapeOf(console::Cell{c.ch, 0x07});
  EXPECT_EQ(std::string(shape.bytes, shape.length), c.bytes);
  EXPECT_EQ(shape.rendition.lineDrawing, c.lineDrawing);
  EXPECT_EQ(shape.rendition.reverse, c.reverse);
}

std::string GlyphCaseName(const ::testing::TestParamInfo<GlyphCase>& info) {
  const char* encodings[] = {"utf8", "ascii", "latin1"};
  char ch[8];
  std::snprintf(ch, sizeof ch, "%02X", info.param.ch);
  std::string term = info.param.term != nullptr ? info.param.term : "no_line_drawing";
  return TestName(term + "_" + encodings[static_cast<int>(info.param.encoding)] + "_" + ch);
}

INSTANTIATE_TEST_SUITE_P(Encodings, PaletteGlyphs, ::testing::ValuesIn(Glyphs), GlyphCaseName);

TEST(PaletteText, PlainTextInTheLocalesOwnBytes) {
  char out[console::GlyphBytesMax];
  auto text = [&](Encoding encoding, std::uint8_t ch) {
    return std::string(out, console::EncodeText(GlyphsFor(encoding), ch, out));
  };
  EXPECT_EQ(text(Encoding::Utf8, 0x9A), "\u00dc");
  EXPECT_EQ(text(Encoding::Latin1, 0x9A), "\xDC");
  EXPECT_EQ(text(Encoding::Ascii, 0x9A), "u") << "the nearest ASCII that no field takes";
  EXPECT_EQ(text(Encoding::Latin1, 0xCD), "-") << "no line drawing in plain text";
}

TEST(PaletteText, ColorsOnlyFromEight) {
  EXPECT_TRUE(console::Palette(CapsOf("xterm"), GlyphsFor(Encoding::Utf8)).HasColors());
  EXPECT_FALSE(console::Palette(CapsOf("vt100"), GlyphsFor(Encoding::Utf8)).HasColors());
  EXPECT_FALSE(console::Palette(CapsOf("xterm-mono"), GlyphsFor(Encoding::Utf8)).HasColors());
}

}  // namespace

namespace {

// The VGA text palette, as the colour test's 16 blocks should show it.
constexpr unsigned Vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                              0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The colour that one SGR sequence sets, as 0xRRGGBB; colons read as semicolons. Only
// black may come as a palette number (the direct types' setaf takes 0-7 as such).
std::optional<unsigned> ColorSet(const std::string& bytes, const char* introducer) {
  std::string plain = SemicolonParameters(bytes);
  std::size_t at = plain.find(std::string(introducer) + ";2;");
  unsigned r = 0;
  unsigned g = 0;
  unsigned b = 0;
  if (at != std::string::npos && std::sscanf(plain.c_str() + at + 5, "%u;%u;%u", &r, &g, &b) == 3) {
    return (r << 16) | (g << 8) | b;
  }
  if (plain.find(introducer[0] == '3' ? "[30m" : "[40m") != std::string::npos) {
    return 0;
  }
  return std::nullopt;
}

class DirectColors : public ::testing::TestWithParam<const char*> {};

// Each PC colour goes out as its VGA value, in front and behind: 16 distinct colours, and
// yellow is yellow.
TEST_P(DirectColors, EachPcColorAsItsVgaValue) {
  console::TermCaps caps = CapsOf(GetParam());
  ASSERT_EQ(caps.rgbBits, (std::array<int, 3>{8, 8, 8}));
  console::Palette palette(caps, GlyphsFor(Encoding::Utf8));
  for (int color = 0; color < 16; ++color) {
    SCOPED_TRACE("PC colour " + std::to_string(color));
    for (bool front : {true, false}) {
      auto attr = static_cast<Attr>(front ? color : color << 4);
      if (!front && color >= 8) {
        palette.SetBrightBackground(true);
      }
      Rendition rendition = palette.ShapeOf(console::Cell{'A', attr}).rendition;
      EXPECT_FALSE(rendition.bold || rendition.blink);
      Rendition only;
      (front ? only.foreground : only.background) =
          front ? rendition.foreground : rendition.background;
      char bytes[console::RenditionBytesMax];
      std::string sent(bytes, console::RenditionBytes(caps, Rendition{}, only, bytes));
      EXPECT_EQ(ColorSet(sent, front ? "38" : "48"), Vga[color])
          << (front ? "foreground " : "background ") << sent.substr(1);
      palette.SetBrightBackground(false);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Types, DirectColors,
                         ::testing::Values("xterm-direct", "vte-direct", "konsole-direct",
                                           "tmux-direct", "xterm-direct2"),
                         [](const auto& info) { return TestName(info.param); });

}  // namespace
