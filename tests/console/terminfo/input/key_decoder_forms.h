#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "console/terminfo/input/key_decoder.h"
#include "support/key_decoding.h"

// The decoder's table: bytes that arrive as one and the keys they give. Every row is also
// run cut at every byte, within and past the gaps (key_decoder_test.cpp); the rows are
// kept by theme in more than one file.
struct KeyDecoderRow {
  const char* name;
  std::string_view bytes;
  const char* keys;
  EncodingKind encoding = EncodingKind::Utf8;
  KeyStrings keyStrings = KeyStrings::Xterm;
};

inline void PrintTo(const KeyDecoderRow& row, std::ostream* out) { *out << row.name; }

inline std::string KeyDecoderRowName(const ::testing::TestParamInfo<KeyDecoderRow>& info) {
  return info.param.name;
}

class KeyDecoderForms : public ::testing::TestWithParam<KeyDecoderRow> {
 protected:
  [[nodiscard]] console::KeyDecoder Decoder() const {
    return {MakeEncoding(GetParam().encoding), KeyStringsOf(GetParam().keyStrings)};
  }
  [[nodiscard]] std::string Whole(std::string_view bytes) const {
    return DecodeWhole(MakeEncoding(GetParam().encoding), KeyStringsOf(GetParam().keyStrings),
                       bytes);
  }
};
