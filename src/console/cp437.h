#pragma once

#include <cstdint>
#include <optional>

// Code page 437 as the PC draws it, for terminals that speak Unicode or less.
namespace console {

// The Unicode character of the PC glyph of a byte: the graphic glyphs also for the
// control bytes 0x01-0x1F and 0x7F; 0x00 is shown as a blank.
char32_t Cp437Glyph(std::uint8_t ch);

// The byte whose glyph is the character, for typed text; nothing when code page 437
// has no such glyph. The blank and the control characters give themselves.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t ch);

// The nearest plain ASCII character of a glyph, for terminals that can show no other.
char Cp437Ascii(std::uint8_t ch);

// The letter of the VT100 line-drawing set that draws the glyph (q for a horizontal
// line, l for an upper left corner, a for a shade ...), or 0 when it has none.
// Double lines are drawn single.
char Cp437LineDrawing(std::uint8_t ch);

// The block glyphs, which a terminal without them draws as a blank in reverse video.
bool Cp437IsBlock(std::uint8_t ch);

}  // namespace console
