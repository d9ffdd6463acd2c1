#include "console/terminfo/output/palette.h"

#include <cstring>

#include "console/cp437.h"
#include "console/pc_colors.h"
#include "console/terminfo/input/utf8_step.h"

namespace console {
namespace {

constexpr int PcColorCount = 16;

// For a terminal without colours: which of two PC colours looks lighter.
int Lightness(int color) {
  static constexpr std::array<std::uint8_t, PcColorCount> Levels = {0, 1, 1, 1, 1, 1, 1, 2,
                                                                    1, 2, 2, 2, 2, 2, 2, 3};
  return Levels[color];
}

// The terminal's character for a VT100 line-drawing letter, or 0.
char AcsChar(const TermCaps& caps, char letter) {
  if (caps.acsChars == nullptr || caps.startAcs == nullptr) {
    return 0;
  }
  for (const char* pair = caps.acsChars; pair[0] != '\0' && pair[1] != '\0'; pair += 2) {
    if (pair[0] == letter) {
      return pair[1];
    }
  }
  return 0;
}

// The terminal's character for a code page 437 line-drawing piece, or 0.
char LineDrawn(const TermCaps& caps, std::uint8_t ch) {
  char letter = Cp437LineDrawing(ch);
  return letter != 0 ? AcsChar(caps, letter) : '\0';
}

}  // namespace

std::size_t EncodeText(const GlyphEncoding& encoding, std::uint8_t ch, char* out) {
  if (encoding.utf8) {
    return EncodeUtf8(Cp437Glyph(ch), out);
  }
  std::uint8_t own = encoding.single[ch];
  out[0] = own != 0 ? static_cast<char>(own) : Cp437Ascii(ch);
  return 1;
}

Palette::Palette(const TermCaps& caps, const GlyphEncoding& encoding)
    : colorCount_(caps.colors), rgbBits_(caps.rgbBits) {
  ChooseGlyphs(caps, encoding);
  SetBrightBackground(false);
}

void Palette::ChooseGlyphs(const TermCaps& caps, const GlyphEncoding& encoding) {
  for (int i = 0; i < 256; ++i) {
    auto ch = static_cast<std::uint8_t>(i);
    Glyph& glyph = glyphs_[i];
    glyph = Glyph{};
    // The line-drawing set is looked in only where the locale lacks the character.
    bool native = encoding.utf8 || encoding.single[ch] != 0 || ch == 0 || ch == ' ';
    if (native) {
      glyph.length = static_cast<std::uint8_t>(EncodeText(encoding, ch, glyph.bytes));
    } else if (Cp437IsBlock(ch)) {
      glyph.reverse = true;
      glyph.bytes[0] = ' ';
      glyph.length = 1;
    } else if (char drawn = LineDrawn(caps, ch); drawn != 0) {
      glyph.lineDrawing = true;
      glyph.bytes[0] = drawn;
      glyph.length = 1;
    } else {
      glyph.bytes[0] = Cp437Ascii(ch);
      glyph.length = 1;
    }
  }
}

void Palette::SetBrightBackground(bool on) {
  brightBackground_ = on;
  for (int attr = 0; attr < 256; ++attr) {
    renditions_[attr] = RenditionOf(static_cast<Attr>(attr));
  }
}

Rendition Palette::RenditionOf(Attr attr) const {
  int foreground = attr & 0x0F;
  int background = attr >> 4;
  Rendition rendition;
  if (!brightBackground_ && (background & BrightBit) != 0) {
    rendition.blink = true;
    background &= ~BrightBit;
  }
  if (colorCount_ < 8) {
    if (Lightness(background) > Lightness(foreground)) {
      rendition.reverse = true;
    } else if ((foreground & BrightBit) != 0) {
      rendition.bold = true;
    }
    return rendition;
  }
  if (rgbBits_[0] > 0) {
    rendition.foreground = RgbOf(foreground);
    rendition.background = RgbOf(background);
    return rendition;
  }
  if (colorCount_ >= PcColorCount) {
    rendition.foreground = PcToAnsi16(foreground);
    rendition.background = PcToAnsi16(background);
    return rendition;
  }
  rendition.bold = (foreground & BrightBit) != 0;
  rendition.foreground = PcToAnsi(foreground);
  rendition.background = PcToAnsi(background);
  return rendition;
}

// The VGA colour scaled to the description's bits of red, green and blue, packed in
// that order.
std::int32_t Palette::RgbOf(int pcColor) const {
  unsigned rgb = PcRgb(pcColor);
  std::int32_t packed = 0;
  for (int part = 0; part < 3; ++part) {
    int bits = rgbBits_[static_cast<std::size_t>(part)];
    unsigned value = (rgb >> (16 - (8 * part))) & 0xFF;
    unsigned scaled = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    packed = (packed << bits) | static_cast<std::int32_t>(scaled);
  }
  return packed;
}

Shape Palette::ShapeOf(Cell cell) const {
  const Glyph& glyph = glyphs_[cell.ch];
  Shape shape;
  shape.rendition = renditions_[cell.attr];
  shape.rendition.reverse = shape.rendition.reverse != glyph.reverse;
  shape.rendition.lineDrawing = glyph.lineDrawing;
  shape.length = glyph.length;
  std::memcpy(shape.bytes, glyph.bytes, GlyphBytesMax);
  return shape;
}

}  // namespace console
