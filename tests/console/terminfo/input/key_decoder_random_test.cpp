#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "console/terminfo/input/key_decoder.h"
#include "support/key_decoding.h"

namespace {

using console::KeyDecoder;
using console::Millis;
using console::ReplyGapMs;

// Random input of every family, cut at random places, the parts up to the gap apart:
// exactly the keys meant come out, so no byte of a sequence is ever typed.
struct Unit {
  std::string bytes;
  std::string keys;
};

// The keys without a character that Ctrl and Alt change, as the enhanced keyboard does.
struct ModifiedNames {
  const char* plain;
  const char* ctrl;
  const char* alt;
};
constexpr ModifiedNames Modified[] = {
    {"<Up>", "<C-Up>", "<A-Up>"},       {"<Down>", "<C-Down>", "<A-Down>"},
    {"<Left>", "<C-Left>", "<A-Left>"}, {"<Right>", "<C-Right>", "<A-Right>"},
    {"<Home>", "<C-Home>", "<A-Home>"}, {"<End>", "<C-End>", "<A-End>"},
    {"<PgUp>", "<C-PgUp>", "<A-PgUp>"}, {"<PgDn>", "<C-PgDn>", "<A-PgDn>"},
    {"<Ins>", "<C-Ins>", "<A-Ins>"},    {"<Del>", "<C-Del>", "<A-Del>"},
};

// The key with xterm's modifier parameter: Alt first, then Ctrl.
std::string WithModifier(const std::string& key, int modifier) {
  int bits = modifier - 1;
  for (const ModifiedNames& names : Modified) {
    if (key == names.plain || key == names.ctrl) {
      return (bits & 2) != 0 ? names.alt : (bits & 4) != 0 ? names.ctrl : key;
    }
  }
  return key;
}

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
        if (key.bytes[0] != '\033') {
          return key;  // ESC before a C1 control would break it
        }
        return {"\033" + key.bytes, WithModifier(key.keys, 3)};  // rxvt's Alt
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
  int Modifier() { return 2 + Below(15); }

  Unit Key() {
    struct Letter {
      char final;
      const char* keys;
    };
    struct Numbered {
      int number;
      const char* keys;
    };
    auto letter = Pick<Letter>({{'A', "<Up>"},
                                {'B', "<Down>"},
                                {'C', "<Right>"},
                                {'D', "<Left>"},
                                {'H', "<Home>"},
                                {'F', "<End>"},
                                {'P', "<F1>"},
                                {'S', "<F4>"}});
    auto numbered = Pick<Numbered>({{1, "<Home>"},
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
    int modifier = Modifier();
    std::string modified = std::to_string(modifier);
    switch (Below(7)) {
      case 0:
        return {Csi() + letter.final, letter.keys};
      case 1:
        return {Csi() + "1;" + modified + letter.final, WithModifier(letter.keys, modifier)};
      case 2:
        if (Below(2) == 0) {
          return {Ss3() + letter.final, letter.keys};
        }
        return {Ss3() + modified + letter.final, WithModifier(letter.keys, modifier)};
      case 3:
        return {Csi() + number + "~", numbered.keys};
      case 4:
        return {Csi() + number + ";" + modified + "~", WithModifier(numbered.keys, modifier)};
      case 5: {
        char final = Pick<char>({'^', '$', '@'});  // Ctrl, Shift, both
        return {Csi() + number + final, WithModifier(numbered.keys, final == '$' ? 2 : 5)};
      }
      default:
        return Pick<Unit>({{"\033[[A", "<F1>"},
                           {"\033[[E", "<F5>"},
                           {"\033[a", "<Up>"},
                           {"\033Od", "<C-Left>"},
                           {"\033Oq", "1"},
                           {"\033[1;5:1D", "<C-Left>"},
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
