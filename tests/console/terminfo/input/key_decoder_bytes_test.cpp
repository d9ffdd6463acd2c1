#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/terminfo/input/key_decoder.h"
#include "support/key_decoding.h"

namespace {

using console::KeyDecoder;
using console::KeyEvent;

// The code page 437 byte of each ISO-8859-1 character from 0xA0 on, 0 where the code
// page has none; § and ¶ have only the glyphs of control bytes.
constexpr std::uint8_t Latin1InCp437[96] = {
    0xFF, 0xAD, 0x9B, 0x9C, 0x00, 0x9D, 0x00, 0x00, 0x00, 0x00, 0xA6, 0xAE, 0xAA, 0x00, 0x00, 0x00,
    0xF8, 0xF1, 0xFD, 0x00, 0x00, 0xE6, 0x00, 0xFA, 0x00, 0x00, 0xA7, 0xAF, 0xAC, 0xAB, 0x00, 0xA8,
    0x00, 0x00, 0x00, 0x00, 0x8E, 0x8F, 0x92, 0x80, 0x00, 0x90, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x99, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9A, 0x00, 0x00, 0xE1,
    0x85, 0xA0, 0x83, 0x00, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0x00, 0xA4, 0x95, 0xA2, 0x93, 0x00, 0x94, 0xF6, 0x00, 0x97, 0xA3, 0x96, 0x81, 0x00, 0x00, 0x98,
};

struct Expected {
  std::string keys;
  bool pending = false;  // nothing comes before the deadline
};

std::string CharacterText(int code) {
  KeyEvent key{KeyEvent::Kind::Character, static_cast<std::uint8_t>(code)};
  return DescribeKeys({&key, 1});
}

Expected AsciiByte(int byte) {
  switch (byte) {
    case 0x00:
      return {};
    case 0x03:
      return {"<Break>"};
    case 0x08:
    case 0x7F:
      return {"<BS>"};
    case 0x0A:
    case 0x0D:
      return {"<Enter>"};
    case 0x1B:
      return {"", true};
    default:
      return {CharacterText(byte)};
  }
}

bool IsUtf8Lead(int byte) { return byte >= 0xC2 && byte <= 0xF4; }
bool StartsC1Sequence(int byte) {
  return byte == 0x9B || byte == 0x8F || byte == 0x9D || byte == 0x90 || byte == 0x98 ||
         byte == 0x9E || byte == 0x9F;
}

Expected Latin1Byte(int byte) {
  if (byte < 0xA0) {
    return {"", StartsC1Sequence(byte)};
  }
  int code = Latin1InCp437[byte - 0xA0];
  return {code == 0 ? "" : CharacterText(code)};
}

Expected EightBitByte(EncodingKind encoding, int byte) {
  switch (encoding) {
    case EncodingKind::Utf8:
      return {};
    case EncodingKind::Latin1Fallback:
    case EncodingKind::Latin1Locale:
      return Latin1Byte(byte);
    case EncodingKind::Cp1252Locale:
      switch (byte) {
        case 0x83:
          return {"{9F}"};
        case 0x80:
        case 0x81:
        case 0x9B:
        case 0x9C:
        case 0x9F:
          return {};
        default:
          return Latin1Byte(byte);
      }
  }
  return {};
}

// A byte that may begin UTF-8 waits, in every encoding.
Expected ExpectedOf(EncodingKind encoding, int byte) {
  if (byte < 0x80) {
    return AsciiByte(byte);
  }
  Expected expected = EightBitByte(encoding, byte);
  expected.pending = expected.pending || IsUtf8Lead(byte);
  return expected;
}

class KeyDecoderBytes : public ::testing::TestWithParam<EncodingKind> {};

// Each byte alone: its key, at once or at the deadline, and nothing left behind that
// would change the next key.
TEST_P(KeyDecoderBytes, EverySingleByte) {
  for (int byte = 0; byte < 256; ++byte) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", byte);
    SCOPED_TRACE(hex);
    Expected expected = ExpectedOf(GetParam(), byte);
    KeyDecoder decoder(MakeEncoding(GetParam()), {});
    char ch = static_cast<char>(byte);
    std::string now = FeedText(decoder, std::string_view(&ch, 1), 0);
    EXPECT_EQ(decoder.Deadline().has_value(), expected.pending);
    if (expected.pending) {
      EXPECT_EQ(now, "");
    }
    EXPECT_EQ(now + ExpireAtDeadline(decoder), expected.keys);
    EXPECT_FALSE(decoder.Deadline().has_value());
    EXPECT_EQ(FeedText(decoder, "\033[Dx", 5000), "<Left>x");
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, KeyDecoderBytes,
                         ::testing::Values(EncodingKind::Utf8, EncodingKind::Latin1Fallback,
                                           EncodingKind::Latin1Locale, EncodingKind::Cp1252Locale),
                         [](const ::testing::TestParamInfo<EncodingKind>& info) {
                           return EncodingName(info.param);
                         });

}  // namespace
