#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/terminfo/input/key_decoder.h"
#include "support/key_decoding.h"

namespace {

using console::EscapeGapMs;
using console::KeyDecoder;
using console::Millis;
using console::ReplyGapMs;

KeyDecoder Utf8Decoder() { return {MakeEncoding(EncodingKind::Utf8), {}}; }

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
       {Case{"\033[1;5", "D", "<C-Left>", "1;5D"}, Case{"\033P1+r", "6b75\033\\", "", "1+r6b75"},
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
  EXPECT_EQ(keys, "<C-Left>");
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

}  // namespace
