#include "toolkit/text.h"

std::int16_t MinInt(std::int16_t a, std::int16_t b) { return a <= b ? a : b; }

ByteString RepeatChar(std::uint8_t count, std::uint8_t ch) {
  ByteString run;
  for (int i = 0; i < count; ++i) {
    run.Append(ch);
  }
  return run;
}

std::uint8_t UpCaseGerman(std::uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') {
    return static_cast<std::uint8_t>(ch - 0x20);
  }
  switch (ch) {
    case 0x84:  // ä
      return 0x8E;
    case 0x94:  // ö
      return 0x99;
    case 0x81:  // ü
      return 0x9A;
    default:
      return ch;
  }
}

ByteString UpperString(ByteString s) {
  for (int i = 1; i <= s.Length(); ++i) {
    s.Set(i, UpCaseGerman(s.At(i)));
  }
  return s;
}

ByteString NextToken(const ByteString& text, int& position, const CharSet& delimiters) {
  ByteString token;
  if (position < 1) {
    position = 1;
  }
  if (position > text.Length()) {
    return token;
  }
  while (position <= text.Length() && !delimiters.Contains(text.At(position))) {
    token.Append(text.At(position));
    ++position;
  }
  ++position;
  return token;
}
