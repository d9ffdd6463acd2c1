#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/terminfo/input/key_decoder.h"
#include "support/key_decoding.h"

namespace {

using console::EscapeGapMs;
using console::KeyDecoder;
using console::Millis;
using console::ReplyGapMs;

KeyDecoder Utf8Decoder() { return KeyDecoder(MakeEncoding(EncodingKind::Utf8), {}); }

TEST(KeyDecoderTiming, DeadlineOnlyWhileSomethingIsPending) {
  KeyDecoder decoder = Utf8Decoder();
  EXPECT_FALSE(decoder.Deadline().has_value());
  EXPECT_EQ(FeedText(decoder, "a\r", 100), "a<Enter>");
  EXPECT_FALSE(decoder.Deadline().has_value());  // a CR waits for no LF
  EXPECT_EQ(FeedText(decoder, "\033", 200), "");
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_EQ(*decoder.Deadline(), 200 + EscapeGapMs + 1);
  EXPECT_EQ(ExpireText(decoder, 200 + EscapeGapMs), "");
  EXPECT_TRUE(decoder.Deadline().has_value());
  EXPECT_EQ(ExpireText(decoder, 200 + EscapeGapMs + 1), "");
  EXPECT_FALSE(decoder.Deadline().has_value());
  EXPECT_EQ(FeedText(decoder, "\033[", 1000), "");
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_EQ(*decoder.Deadline(), 1000 + ReplyGapMs + 1);
}

// The gap after a lone ESC tells Alt with a key from Esc and then that key; each side of it.
TEST(KeyDecoderTiming, EscapeGapTellsAltFromEscThenKey) {
  struct Case {
    const char* next;
    const char* withAlt;   // within the gap
    const char* afterEsc;  // past it
  };
  for (const Case& c :
       {Case{"x", "<scan 45>", "x"}, Case{"[A", "<Up>", "[A"}, Case{"OA", "<Up>", "OA"},
        Case{"P", "", "P"}, Case{"\r", "<Enter>", "<Enter>"}}) {
    for (Millis gap : {Millis{0}, EscapeGapMs, EscapeGapMs + 1, ReplyGapMs}) {
      KeyDecoder decoder(MakeEncoding(EncodingKind::Utf8), KeyStringsOf(KeyStrings::Xterm));
      std::string keys = FeedText(decoder, "\033", 0);
      keys += ExpireText(decoder, gap);
      keys += FeedText(decoder, c.next, gap);
      keys += ExpireAtDeadline(decoder);
      EXPECT_EQ(keys, gap <= EscapeGapMs ? c.withAlt : c.afterEsc) << c.next << " after " << gap;
    }
  }
}

// Esc, a pause, then a name typed at 150 ms a key: every introducer a string or sequence
// could begin with is typed as the letter it is, and Enter moves on.
TEST(KeyDecoderTiming, EscPauseThenTypingLosesNoKey) {
  for (char first : {'P', ']', '_', '^', 'X', '[', 'O'}) {
    for (Millis pause : {Millis{100}, Millis{300}, Millis{500}}) {
      KeyDecoder decoder(MakeEncoding(EncodingKind::Utf8), KeyStringsOf(KeyStrings::Xterm));
      std::string keys = FeedText(decoder, "\033", 0);
      Millis now = pause;
      std::string typed = std::string(1, first) + "ETER\r";
      for (char key : typed) {
        keys += ExpireText(decoder, now);
        keys += FeedText(decoder, std::string_view(&key, 1), now);
        now += 150;
      }
      keys += ExpireAtDeadline(decoder);
      EXPECT_EQ(keys, std::string(1, first) + "ETER<Enter>") << first << " after " << pause;
    }
  }
}

// Once a reply has begun, its parts up to the reply gap apart are one; past it the reply
// is given up and its characters are keys.
TEST(KeyDecoderTiming, ReplyGapKeepsASplitReplyWhole) {
  struct Case {
    const char* first;
    const char* rest;
    const char* whole;    // the keys when the rest comes within the gap
    const char* givenUp;  // and past it
  };
  for (const Case& c :
       {Case{"\033[1;5", "D", "<Left>", "1;5D"}, Case{"\033P1+r", "6b75\033\\", "", "1+r6b75"},
        Case{"\033]11;rgb:0000/", "0000/0000\007", "", "11;rgb:0000/0000/0000{07}"},
        Case{"\033[M ", "!!", "", "M !!"}, Case{"\033[", "?1;2c", "", "?1;2c"}}) {
    for (Millis gap : {Millis{1}, EscapeGapMs + 1, ReplyGapMs, ReplyGapMs + 1}) {
      KeyDecoder decoder = Utf8Decoder();
      std::string keys = FeedText(decoder, c.first, 1000);
      keys += ExpireText(decoder, 1000 + gap);
      keys += FeedText(decoder, c.rest, 1000 + gap);
      keys += ExpireAtDeadline(decoder);
      EXPECT_EQ(keys, gap <= ReplyGapMs ? c.whole : c.givenUp) << c.first << " then after " << gap;
    }
  }
}

// Keys typed fast after Alt with an introducer stay in the string that it opened until
// a control ends it, then are typed; a pause past the reply gap types them one by one.
TEST(KeyDecoderTiming, TypingInsideAnOpenedStringComesOut) {
  for (Millis step : {Millis{150}, ReplyGapMs + 1}) {
    KeyDecoder decoder = Utf8Decoder();
    std::string keys = FeedText(decoder, "\033P", 0);
    Millis now = 0;
    for (char key : std::string("ETER\r")) {
      now += step;
      keys += ExpireText(decoder, now);
      keys += FeedText(decoder, std::string_view(&key, 1), now);
    }
    keys += ExpireAtDeadline(decoder);
    EXPECT_EQ(keys, "ETER<Enter>") << step;
  }
}

TEST(KeyDecoderTiming, TheGapCountsFromTheLastByte) {
  KeyDecoder decoder = Utf8Decoder();
  std::string keys = FeedText(decoder, "\033", 0);
  keys += ExpireText(decoder, EscapeGapMs);
  Millis now = EscapeGapMs;
  for (const char* part : {"[", "1", ";", "5", "D"}) {
    keys += FeedText(decoder, part, now);
    keys += ExpireText(decoder, now + ReplyGapMs);
    now += ReplyGapMs;
  }
  EXPECT_EQ(keys, "<Left>");
}

// What expires is the keys it is: Esc is none, Alt with an introducer is none.
TEST(KeyDecoderTiming, ExpiredSequencesAreTheirKeys) {
  struct Case {
    const char* bytes;
    const char* keys;
  };
  for (const Case& c :
       {Case{"\033", ""}, Case{"\033\033", ""}, Case{"\033[", ""}, Case{"\033[1;5", "1;5"},
        Case{"\033O", ""}, Case{"\033[[", "["}, Case{"\033]0;title", "0;title"},
        Case{"\033P1$r", "1$r"}, Case{"\033]0;x\033", "0;x"}, Case{"\033[M !", "M !"},
        Case{"\xc3", ""}, Case{"\xf0\x9f\x98", ""}}) {
    KeyDecoder decoder = Utf8Decoder();
    EXPECT_EQ(FeedText(decoder, c.bytes, 0), "") << c.bytes;
    EXPECT_EQ(ExpireAtDeadline(decoder), c.keys) << c.bytes;
    EXPECT_FALSE(decoder.Deadline().has_value());
    EXPECT_EQ(FeedText(decoder, "x", 2000), "x") << c.bytes;
  }
}

// A lone byte that may start UTF-8 is the locale's character once nothing completes it
// within the reply gap; in ISO-8859-1, Ä with the inverted exclamation mark within it is
// one UTF-8 character.
TEST(KeyDecoderTiming, LeadByteWaitsTheReplyGapInEightBitLocales) {
  for (EncodingKind encoding : {EncodingKind::Latin1Fallback, EncodingKind::Latin1Locale}) {
    KeyDecoder decoder(MakeEncoding(encoding), {});
    EXPECT_EQ(FeedText(decoder, "M\xdc", 0), "M");
    EXPECT_EQ(ExpireText(decoder, ReplyGapMs), "");
    EXPECT_EQ(ExpireText(decoder, ReplyGapMs + 1), "{9A}");
    EXPECT_EQ(FeedText(decoder, "\xc4", 5000), "");
    EXPECT_EQ(FeedText(decoder, "\xc4", 5000 + ReplyGapMs + 1), "{8E}");
    EXPECT_EQ(ExpireAtDeadline(decoder), "{8E}");
    EXPECT_EQ(FeedText(decoder, "\xc4", 9000), "");
    EXPECT_EQ(FeedText(decoder, "\xa1", 9000 + ReplyGapMs), "");
    EXPECT_EQ(FeedText(decoder, "\xc4", 10000), "");
    EXPECT_EQ(FeedText(decoder, "\xa1", 10000 + ReplyGapMs + 1), "{8E}{AD}");
  }
}

TEST(KeyDecoderTiming, CrLfIsOneEnterWithinTheGap) {
  KeyDecoder decoder = Utf8Decoder();
  EXPECT_EQ(FeedText(decoder, "\r", 0), "<Enter>");
  EXPECT_EQ(FeedText(decoder, "\n", ReplyGapMs), "");
  EXPECT_EQ(FeedText(decoder, "\r", 1000), "<Enter>");
  EXPECT_EQ(FeedText(decoder, "\n", 1000 + ReplyGapMs + 1), "<Enter>");
  EXPECT_EQ(FeedText(decoder, "\rx\n", 5000), "<Enter>x<Enter>");
}

// Nothing of a string is kept: a megabyte of it costs no memory and leaves the decoder
// as it was.
TEST(KeyDecoderTiming, UnterminatedStringIsDiscardedAsItStreams) {
  const std::string chunk(4096, 'x');
  for (const char* ending : {"", "\007", "\033\\"}) {
    KeyDecoder decoder = Utf8Decoder();
    Millis now = 0;
    std::string keys = FeedText(decoder, "\033]0;", now);
    for (int i = 0; i < 256; ++i) {
      now += ReplyGapMs;
      keys += FeedText(decoder, chunk, now);
    }
    keys += FeedText(decoder, ending, now);
    keys += ExpireAtDeadline(decoder);
    keys += FeedText(decoder, "ok", now + 2 * ReplyGapMs);
    EXPECT_EQ(keys, "ok");
  }
}

// Random input of every family, cut at random places, the parts up to the gap apart:
// exactly the keys meant come out, so no byte of a sequence is ever typed.
struct Unit {
  std::string bytes;
  std::string keys;
};

class RandomInput {
 public:
  RandomInput(EncodingKind encoding, unsigned seed) : encoding_(encoding), random_(seed) {}

  Unit Next() {
    switch (Below(9)) {
      case 0:
        return Typed();
      case 1:
        return Pick<Unit>({{"\r\n", "<Enter>"},
                           {"\n", "<Enter>"},
                           {"\033OM", "<Enter>"},
                           {"\x7f", "<BS>"},
                           {"\b", "<BS>"},
                           {"\x03", "<Break>"}});
      case 2:
      case 3:
        return Key();
      case 4: {
        Unit key = Key();
        return {"\033" + key.bytes, key.keys};  // rxvt's Alt
      }
      case 5:
        return Pick<Unit>({{"\033a", "<scan 30>"},
                           {"\033Z", "<scan 44>"},
                           {"\0335", "<scan 124>"},
                           {"\033 ", " "},
                           {"\033!", ""},
                           {"\033~", ""}});
      default:
        return {Reply(), ""};
    }
  }

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

 private:
  template <typename T>
  T Pick(std::initializer_list<T> choices) {
    return *(choices.begin() + Below(static_cast<int>(choices.size())));
  }

  [[nodiscard]] bool EightBit() const { return encoding_ != EncodingKind::Utf8; }

  Unit Typed() {
    if (Below(3) > 0) {
      std::string ch(1, Pick<char>({'A', 'q', '0', '9', ' ', '.', '-', '/'}));
      return {ch, ch};
    }
    if (encoding_ == EncodingKind::Latin1Locale) {
      // Ä and ß could begin UTF-8 with an 8-bit control right after them.
      return Pick<Unit>({{"\xfc", "{81}"}, {"\xf6", "{94}"}, {"\xdfs", "{E1}s"}});
    }
    return Pick<Unit>({{"\xc3\xa4", "{84}"}, {"\xc3\x9c", "{9A}"}, {"\xc3\x9f", "{E1}"}});
  }

  std::string Csi() {
    if (EightBit() && Below(2) == 0) {
      return "\x9b";
    }
    return encoding_ == EncodingKind::Utf8 && Below(4) == 0 ? "\xc2\x9b" : "\033[";
  }
  std::string Ss3() { return EightBit() && Below(2) == 0 ? "\x8f" : "\033O"; }
  std::string Modifier() { return std::to_string(2 + Below(15)); }

  Unit Key() {
    struct Letter {
      char final;
      const char* keys;
    };
    struct Numbered {
      int number;
      const char* keys;
    };
    Letter letter = Pick<Letter>({{'A', "<Up>"},
                                  {'B', "<Down>"},
                                  {'C', "<Right>"},
                                  {'D', "<Left>"},
                                  {'H', "<Home>"},
                                  {'F', "<End>"},
                                  {'P', "<F1>"},
                                  {'S', "<F4>"}});
    Numbered numbered = Pick<Numbered>({{1, "<Home>"},
                                        {2, "<Ins>"},
                                        {3, "<Del>"},
                                        {4, "<End>"},
                                        {5, "<PgUp>"},
                                        {6, "<PgDn>"},
                                        {7, "<Home>"},
                                        {8, "<End>"},
                                        {15, "<F5>"},
                                        {24, "<F12>"}});
    std::string number = std::to_string(numbered.number);
    switch (Below(7)) {
      case 0:
        return {Csi() + letter.final, letter.keys};
      case 1:
        return {Csi() + "1;" + Modifier() + letter.final, letter.keys};
      case 2:
        return {Ss3() + (Below(2) == 0 ? "" : Modifier()) + letter.final, letter.keys};
      case 3:
        return {Csi() + number + "~", numbered.keys};
      case 4:
        return {Csi() + number + ";" + Modifier() + "~", numbered.keys};
      case 5:
        return {Csi() + number + Pick<char>({'^', '$', '@'}), numbered.keys};
      default:
        return Pick<Unit>({{"\033[[A", "<F1>"},
                           {"\033[[E", "<F5>"},
                           {"\033[a", "<Up>"},
                           {"\033Od", "<Left>"},
                           {"\033Oq", "1"},
                           {"\033[1;5:1D", "<Left>"},
                           {"\033[3;1:3~", ""},
                           {"\033[57414u", "<Enter>"},
                           {"\033[99;5u", "<Break>"},
                           {"\033[27;5;99~", "<Break>"},
                           {"\033[97;1:3u", ""}});
    }
  }

  std::string Payload() {
    std::string payload;
    for (int i = Below(40); i > 0; --i) {
      payload += Pick<char>({'0', ';', 'T', 'r', 'g', 'b', ':', '/', ' ', '?'});
    }
    if (!EightBit() || encoding_ == EncodingKind::Latin1Fallback) {
      payload += "\xc3\x9c";  // UTF-8 in a title
    }
    return payload;
  }

  std::string Reply() {
    switch (Below(7)) {
      case 0:
        return Csi() + std::to_string(2 + Below(50)) + ";" + std::to_string(1 + Below(200)) + "R";
      case 1:
        return Csi() + Pick<const char*>({"I", "O", "200~", "201~", "?1;2c", ">41;351;0c",
                                          "?2004;2$y", "<0;10;5M", "M !!", "M#\xc4\x80!", "?1u"});
      case 2:
        return Csi() + Pick<char>({'?', '>'}) + "1;2" + static_cast<char>(0x40 + Below(0x3F));
      case 3:
        return "\033]" + Payload() + Pick<const char*>({"\007", "\033\\"});
      case 4:
        return Pick<const char*>({"\033P", "\033_", "\033^"}) + Payload() + "\033\\";
      default:
        if (EightBit()) {
          return Pick<const char*>({"\x9d", "\x90", "\x9e", "\x9f"}) + Payload() +
                 Pick<const char*>({"\x9c", "\033\\"});
        }
        return "\033]0;" + Payload() + "\007";
    }
  }

  EncodingKind encoding_;
  std::mt19937 random_;
};

class KeyDecoderRandom : public ::testing::TestWithParam<EncodingKind> {};

TEST_P(KeyDecoderRandom, CutAnywhereGivesTheKeysMeant) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    RandomInput input(GetParam(), seed);
    std::string bytes;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
      Unit unit = input.Next();
      bytes += unit.bytes;
      expected += unit.keys;
    }
    KeyDecoder decoder(MakeEncoding(GetParam()), KeyStringsOf(KeyStrings::Xterm));
    std::string keys;
    Millis now = 0;
    for (std::size_t at = 0; at < bytes.size();) {
      std::size_t length = 1 + static_cast<std::size_t>(input.Below(input.Below(2) == 0 ? 4 : 64));
      keys += FeedText(decoder, std::string_view(bytes).substr(at, length), now);
      at += length;
      // Within the gap that what is pending waits with: after a lone ESC the short one.
      std::optional<Millis> deadline = decoder.Deadline();
      Millis most = deadline ? *deadline - 1 - now : ReplyGapMs;
      Millis gap = input.Below(4) == 0 ? most : input.Below(static_cast<int>(most) + 1);
      if (input.Below(3) == 0) {
        keys += ExpireText(decoder, now + gap);  // a wake-up before the deadline
      }
      now += gap;
    }
    keys += ExpireAtDeadline(decoder);
    ASSERT_EQ(keys, expected) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, KeyDecoderRandom,
                         ::testing::Values(EncodingKind::Utf8, EncodingKind::Latin1Fallback,
                                           EncodingKind::Latin1Locale),
                         [](const ::testing::TestParamInfo<EncodingKind>& info) {
                           return EncodingName(info.param);
                         });

}  // namespace
