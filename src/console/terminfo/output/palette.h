#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/screen_buffer.h"
#include "console/terminfo/input/utf8_step.h"
#include "console/terminfo/terminfo.h"

// How a cell of the PC screen looks on this terminal in this locale: its rendition and
// the bytes of its character.
namespace console {

struct Rendition {
  // The terminal's colour number, or a packed RGB value where it takes those; -1 its
  // default.
  std::int32_t foreground = -1;
  std::int32_t background = -1;
  bool bold = false;
  bool reverse = false;
  bool blink = false;
  bool lineDrawing = false;  // the alternate character set
  constexpr bool operator==(const Rendition&) const = default;
};

inline constexpr std::size_t GlyphBytesMax = Utf8BytesMax;  // a glyph is one character

struct Shape {
  Rendition rendition;
  std::uint8_t length = 0;
  char bytes[GlyphBytesMax]{};
};

// Which characters the locale can encode: UTF-8, or each code page 437 byte's byte in an
// 8-bit locale (0 where it has none).
struct GlyphEncoding {
  bool utf8 = true;
  std::array<std::uint8_t, 256> single{};
};

// The locale's own bytes of a code page 437 character, for plain text; its ASCII
// stand-in where the locale lacks it. Gives their number.
std::size_t EncodeText(const GlyphEncoding& encoding, std::uint8_t ch, char* out);

class Palette {
 public:
  Palette() = default;
  Palette(const TermCaps& caps, const GlyphEncoding& encoding);

  // Bit 7 of an attribute brightens the background instead of blinking.
  void SetBrightBackground(bool on);
  [[nodiscard]] bool BrightBackground() const { return brightBackground_; }
  [[nodiscard]] Shape ShapeOf(Cell cell) const;
  [[nodiscard]] bool HasColors() const { return colorCount_ >= 8; }

 private:
  struct Glyph {
    bool reverse;      // a block drawn as a reversed blank
    bool lineDrawing;  // from the alternate character set
    std::uint8_t length;
    char bytes[GlyphBytesMax];
  };
  [[nodiscard]] Rendition RenditionOf(Attr attr) const;
  [[nodiscard]] std::int32_t RgbOf(int pcColor) const;
  void ChooseGlyphs(const TermCaps& caps, const GlyphEncoding& encoding);

  int colorCount_ = 0;
  std::array<int, 3> rgbBits_{};  // all 0: palette numbers
  bool brightBackground_ = false;
  std::array<Glyph, 256> glyphs_{};
  std::array<Rendition, 256> renditions_{};
};

}  // namespace console
