#pragma once

#include "console/terminfo/input/key_decoder.h"
#include "console/terminfo/output/palette.h"

// What the locale (LC_CTYPE) says about the terminal's characters.
namespace console {

bool LocaleIsUtf8();
// The glyphs it can encode, for output.
GlyphEncoding LocaleGlyphs();
// How typed characters come, for input.
InputEncoding LocaleInput();

}  // namespace console
