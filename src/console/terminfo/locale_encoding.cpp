#include "console/terminfo/locale_encoding.h"

#include <langinfo.h>

#include <climits>
#include <cstring>
#include <cwchar>

#include "console/cp437.h"

namespace console {
namespace {

bool LocaleIsAscii() { return std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0; }

}  // namespace

bool LocaleIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

GlyphEncoding LocaleGlyphs() {
  GlyphEncoding encoding;
  encoding.utf8 = LocaleIsUtf8();
  for (int ch = 1; !encoding.utf8 && ch < 256; ++ch) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    auto glyph = static_cast<wchar_t>(Cp437Glyph(static_cast<std::uint8_t>(ch)));
    if (std::wcrtomb(bytes, glyph, &state) == 1) {
      encoding.single[ch] = static_cast<std::uint8_t>(bytes[0]);
    }
  }
  return encoding;
}

InputEncoding LocaleInput() {
  InputEncoding encoding;
  if (LocaleIsUtf8()) {
    encoding.kind = InputEncoding::Kind::Utf8;
  } else if (LocaleIsAscii()) {
    encoding.kind = InputEncoding::Kind::Utf8ElseLatin1;
  } else {
    encoding.kind = InputEncoding::Kind::SingleByte;
    for (int byte = 0; byte < 256; ++byte) {
      wint_t ch = std::btowc(byte);
      encoding.singleByte[byte] = ch == WEOF ? 0 : static_cast<char32_t>(ch);
    }
  }
  return encoding;
}

}  // namespace console
