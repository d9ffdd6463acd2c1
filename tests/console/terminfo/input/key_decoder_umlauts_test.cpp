#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/terminfo/input/key_decoder.h"
#include "support/key_decoding.h"

namespace {

using console::KeyDecoder;

// U+0308 makes an umlaut of the A, O or U before it only within one burst: the form
// cannot change a letter once it is taken. Cut off from its letter, the mark is dropped.
TEST(KeyDecoder, DecomposedUmlautsWithinOneBurst) {
  struct Case {
    std::string_view bytes;
    const char* keys;
    std::size_t markAt;   // where the first mark begins
    const char* cutKeys;  // the keys when a read ends before that mark or inside it
  };
  const Case cases[] = {
      {"mu\xcc\x88ller", "m{81}ller", 2, "muller"},
      {"A\xcc\x88O\xcc\x88U\xcc\x88", "{8E}{99}{9A}", 1, "A{99}{9A}"},
      {"a\xcc\x88o", "{84}o", 1, "ao"},
      {"o\xcc\x88\xcc\x88", "{94}", 1, "o"},
      {"\033[200~mu\xcc\x88ller\033[201~", "m{81}ller", 8, "muller"},
  };
  for (EncodingKind encoding :
       {EncodingKind::Utf8, EncodingKind::Latin1Fallback, EncodingKind::Latin1Locale}) {
    SCOPED_TRACE(EncodingName(encoding));
    for (const Case& c : cases) {
      EXPECT_EQ(DecodeWhole(MakeEncoding(encoding), {}, c.bytes), c.keys) << c.bytes;
      for (std::size_t cut = c.markAt; cut <= c.markAt + 1; ++cut) {
        KeyDecoder decoder(MakeEncoding(encoding), {});
        std::string keys = FeedText(decoder, c.bytes.substr(0, cut), 0);
        keys += FeedText(decoder, c.bytes.substr(cut), 1);
        keys += ExpireAtDeadline(decoder);
        EXPECT_EQ(keys, c.cutKeys) << c.bytes << " cut at " << cut;
      }
    }
  }
}

}  // namespace
