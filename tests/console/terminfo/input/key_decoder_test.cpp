#include "console/terminfo/input/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "console/terminfo/input/key_decoder_forms.h"
#include "support/key_decoding.h"

namespace {

using namespace std::string_view_literals;
using console::KeyDecoder;
using console::Millis;
using console::ReplyGapMs;

using Row = KeyDecoderRow;

constexpr EncodingKind Fallback = EncodingKind::Latin1Fallback;
constexpr EncodingKind Latin1 = EncodingKind::Latin1Locale;
constexpr EncodingKind Cp1252 = EncodingKind::Cp1252Locale;

const Row Rows[] = {
    // The plain keys, in the forms of xterm, the Linux console, rxvt and screen.
    {"UpCsi", "\033[A", "<Up>"},
    {"DownCsi", "\033[B", "<Down>"},
    {"RightCsi", "\033[C", "<Right>"},
    {"LeftCsi", "\033[D", "<Left>"},
    {"UpSs3", "\033OA", "<Up>"},
    {"LeftSs3", "\033OD", "<Left>"},
    {"HomeCsi", "\033[H", "<Home>"},
    {"EndCsi", "\033[F", "<End>"},
    {"HomeSs3", "\033OH", "<Home>"},
    {"EndSs3", "\033OF", "<End>"},
    {"HomeTilde1", "\033[1~", "<Home>"},
    {"EndTilde4", "\033[4~", "<End>"},
    {"HomeTilde7", "\033[7~", "<Home>"},
    {"EndTilde8", "\033[8~", "<End>"},
    {"Insert", "\033[2~", "<Ins>"},
    {"Delete", "\033[3~", "<Del>"},
    {"PageUp", "\033[5~", "<PgUp>"},
    {"PageDown", "\033[6~", "<PgDn>"},
    {"F1ToF4Ss3", "\033OP\033OQ\033OR\033OS", "<F1><F2><F3><F4>"},
    {"F1ToF5Tilde", "\033[11~\033[12~\033[13~\033[14~\033[15~", "<F1><F2><F3><F4><F5>"},
    {"F6ToF12Tilde", "\033[17~\033[18~\033[19~\033[20~\033[21~\033[23~\033[24~",
     "<F6><F7><F8><F9><F10><F11><F12>"},
    {"F13IsNoKey", "a\033[25~b", "ab"},
    {"LinuxF1", "\033[[A", "<F1>"},
    {"LinuxF5", "\033[[E", "<F5>"},
    {"LinuxUnknown", "\033[[Zx", "x"},
    // Alt with a character is the PC's: a scan code for letters and digits, which the
    // program takes for no key; with a control, the control.
    {"AltLetter", "\033x", "<scan 45>"},
    {"AltShiftLetter", "\033K", "<scan 37>"},
    {"AltLetterThenTyping", "\033xab", "<scan 45>ab"},
    {"AltDigit", "\0331", "<scan 120>"},
    {"AltZero", "\0330", "<scan 129>"},
    {"AltSpace", "\033 ", " "},
    {"AltPunctuation", "\033!\033~x", "x"},
    {"AltUmlaut", "\033\xc3\xa4", ""},
    {"AltEnter", "\033\r", "<Enter>"},
    {"AltCtrlC", "\033\x03", "<Break>"},
    // Enter.
    {"CarriageReturn", "\r", "<Enter>"},
    {"LineFeed", "\n", "<Enter>"},
    {"CrLfIsOneEnter", "\r\n", "<Enter>"},
    {"CrCr", "\r\r", "<Enter><Enter>"},
    {"LfLf", "\n\n", "<Enter><Enter>"},
    {"LfCr", "\n\r", "<Enter><Enter>"},
    {"CrLfLf", "\r\n\n", "<Enter><Enter>"},
    {"LinesEndingInCrLf", "a\r\nb\r\n", "a<Enter>b<Enter>"},
    {"AltCrLf", "\033\r\n", "<Enter>"},
    {"KeypadEnter", "\033OM", "<Enter>"},
    {"ModifiedKeypadEnter", "\033O2M", "<Enter>"},
    {"KeypadDigits", "\033Op\033Oq\033Ox\033Oy", "0189"},
    {"KeypadTabAndSpace", "\033OI\033O ", "<Tab> "},
    {"KeypadOperators", "\033Ok\033Om\033Oj\033Oo\033On\033Ol\033OX", "+-*/.,="},
    // Control bytes.
    {"CtrlC", "\x03", "<Break>"},
    {"NulIsDropped", "a\0b"sv, "ab"},
    {"CtrlH", "\b", "<BS>"},
    {"Del", "\x7f", "<BS>"},
    {"Tab", "\t", "<Tab>"},
    {"CtrlA", "\x01", "{01}"},
    // Replies and reports of the terminal are dropped whole.
    {"CursorPositionReport", "A\033[12;40RB", "AB"},
    {"FocusInAndOut", "A\033[I\033[OB", "AB"},
    {"TitleEndedByBel", "A\033]0;T\007B", "AB"},
    {"TitleEndedBySt", "A\033]0;T\033\\B", "AB"},
    {"TitleReport", "A\033]lMy title\033\\B", "AB"},
    {"TitleInUtf8", "A\033]2;M\xc3\xbcller\007B", "AB"},
    {"ColorReply", "A\033]11;rgb:0000/0000/0000\033\\B", "AB"},
    {"BracketedPasteMarkers", "\033[200~XY\033[201~", "XY"},
    {"DeviceAttributes", "A\033[?1;2cB", "AB"},
    {"SecondaryDeviceAttributes", "A\033[>41;351;0cB", "AB"},
    {"PrivateModeReport", "A\033[?2004;2$yB", "AB"},
    {"AnsiModeReport", "A\033[2;1$yB", "AB"},
    {"TermcapReplyDcs", "A\033P1+r6b75=1B4F41\033\\B", "AB"},
    {"GraphicsReplyApc", "A\033_Gi=1;OK\033\\B", "AB"},
    {"PrivacyMessage", "A\033^note\033\\B", "AB"},
    {"SgrMouse", "A\033[<0;10;5M\033[<0;10;5mB", "AB"},
    {"ModifyOtherKeysCtrlA", "A\033[27;5;97~B", "A{01}B"},
    {"KittyFlagsReply", "A\033[?1uB", "AB"},
    {"SubParametersOfNoKey", "A\033[1:2;5DB", "AB"},
    {"BackTab", "A\033[ZB", "AB"},
    {"WithIntermediate", "A\033[1 qB", "AB"},
    // The terminal description's key strings win.
    {"Vt52Up", "\033A", "<Up>", EncodingKind::Utf8, KeyStrings::Vt52},
    {"Vt52F1IsNoDcs", "\033PX", "<F1>X", EncodingKind::Utf8, KeyStrings::Vt52},
    {"Vt52AltLetter", "\033x", "<scan 45>", EncodingKind::Utf8, KeyStrings::Vt52},
    {"Cons25DelIsDelete", "\x7f", "<Del>", EncodingKind::Utf8, KeyStrings::Cons25},
    {"Cons25F1", "\033[M", "<F1>", EncodingKind::Utf8, KeyStrings::Cons25},
    {"WithoutKeyStrings", "\033OA\033[1;5D\x7f\033OM", "<Up><C-Left><BS><Enter>",
     EncodingKind::Utf8, KeyStrings::None},
    // 8-bit controls where the encoding is not UTF-8.
    {"C1CsiUp",
     "\x9b"
     "A",
     "<Up>", Fallback},
    {"C1CsiCtrlLeft",
     "\x9b"
     "1;5D",
     "<C-Left>", Fallback},
    {"C1Ss3F1", "\x8fP", "<F1>", Fallback},
    {"C1Ss3KeypadDigit", "\x8fq", "1", Fallback},
    {"C1Osc",
     "A\x9d"
     "0;T\x9c"
     "B",
     "AB", Fallback},
    {"C1Dcs",
     "A\x90"
     "1$r0m\x9c"
     "B",
     "AB", Fallback},
    {"C1Pm",
     "A\x9e"
     "x\x9c"
     "B",
     "AB", Fallback},
    {"C1Apc",
     "A\x9f"
     "G\x9c"
     "B",
     "AB", Fallback},
    {"C1BracketedPaste",
     "\x9b"
     "200~XY\x9b"
     "201~",
     "XY", Fallback},
    {"OscEndedByEscStInCLocale", "A\033]0;T\033\\B", "AB", Fallback},
    {"Utf8UmlautInOscIsNoSt", "A\033]2;\xc3\x9c\007B", "AB", Fallback},
    {"C1CsiInLatin1Locale",
     "\x9b"
     "1;5D",
     "<C-Left>", Latin1},
    {"C1OscInLatin1Locale",
     "A\x9d"
     "0;T\x9c"
     "B",
     "AB", Latin1},
    {"C1ByteInUtf8LocaleIsDropped",
     "\x9b"
     "A",
     "A"},
    {"Utf8EncodedCsi",
     "\xc2\x9b"
     "A",
     "<Up>"},
    {"Cp1252GuillemetIsNoCsi",
     "\x9b"
     "A",
     "A", Cp1252},
    {"Cp1252Florin", "\x83", "{9F}", Cp1252},
    {"Cp1252EuroIsDropped",
     "a\x80"
     "b",
     "ab", Cp1252},
    // Typed characters in each encoding.
    {"Utf8Mueller", "M\xc3\xbcller", "M{81}ller"},
    {"Utf8Umlauts", "\xc3\x84\xc3\x96\xc3\x9c\xc3\x9f", "{8E}{99}{9A}{E1}"},
    {"Utf8InCLocale", "M\xc3\xbcller", "M{81}ller", Fallback},
    {"Latin1InCLocale", "M\xfcller", "M{81}ller", Fallback},
    {"Latin1UmlautsInCLocale", "\xc4\xd6\xdc\xdf", "{8E}{99}{9A}{E1}", Fallback},
    {"Latin1UmlautThenEnterInCLocale", "\xfc\r", "{81}<Enter>", Fallback},
    {"Latin1Locale", "\xc4\xd6\xdc\xdf\xe4", "{8E}{99}{9A}{E1}{84}", Latin1},
    // UTF-8 wherever the bytes form it, in every locale.
    {"Utf8InLatin1Locale", "gro\xc3\x9f\r", "gro{E1}<Enter>", Latin1},
    {"Utf8UmlautsInLatin1Locale", "\xc3\xa4\xc3\xb6\xc3\xbc", "{84}{94}{81}", Latin1},
    {"Utf8InCp1252Locale", "\xc3\x9f\xc3\xa4", "{E1}{84}", Cp1252},
    {"Latin1LetterBeforeSymbolIsUtf8", "\xc4\xa1x", "x", Latin1},
    {"Latin1SymbolAlone", "\xa1\xbf", "{AD}{A8}", Latin1},
    {"Latin1ApcAfterLetter",
     "\xfc\x9fG\x9c"
     "B",
     "{81}B", Latin1},
    {"EuroSignIsDropped", "\xe2\x82\xac", ""},
    {"DoubleCorner", "\xe2\x95\x94", "{C9}"},
    {"NoBreakSpace", "\xc2\xa0", "{FF}"},
    {"SmileyGlyphIsNoCtrlA", "\xe2\x98\xba", ""},
    {"HouseGlyphIsNoBackspace", "\xe2\x8c\x82", ""},
    {"OutsideTheCodePage", "\xf0\x9f\x98\x80x", "x"},
    // Combining marks without an A, O or U before them in the same burst are dropped.
    {"LoneDiaeresis", "\xcc\x88x", "x"},
    {"DiaeresisOnOtherLetter", "e\xcc\x88", "e"},
    {"OtherMarkOnU", "u\xcc\x81", "u"},
    {"DiaeresisAfterKey", "u\033[D\xcc\x88", "u<Left>"},
    // Invalid UTF-8 drops only its own bytes.
    {"OverlongTwoBytes",
     "\xc0\xaf"
     "A",
     "A"},
    {"OverlongC1",
     "\xc1\xbf"
     "A",
     "A"},
    {"OverlongThreeBytes",
     "\xe0\x80\xaf"
     "A",
     "A"},
    {"OverlongThreeBytesHighest",
     "\xe0\x9f\xbf"
     "A",
     "A"},
    {"OverlongFourBytes",
     "\xf0\x80\x80\xaf"
     "A",
     "A"},
    {"OverlongFourBytesHighest",
     "\xf0\x8f\xbf\xbf"
     "A",
     "A"},
    {"SurrogateFirst",
     "\xed\xa0\x80"
     "A",
     "A"},
    {"SurrogateLast",
     "\xed\xbf\xbf"
     "A",
     "A"},
    {"AboveLastCharacter",
     "\xf4\x90\x80\x80"
     "A",
     "A"},
    {"LeadF5",
     "\xf5\x80\x80\x80"
     "A",
     "A"},
    {"ByteFF",
     "\xff"
     "A",
     "A"},
    {"StrayContinuation",
     "\x80"
     "A",
     "A"},
    {"TruncatedTwoBytes",
     "\xc3"
     "A",
     "A"},
    {"TruncatedThreeBytes",
     "\xe2\x82"
     "A",
     "A"},
    {"TruncatedThenUmlaut", "\xc3\xc3\xa4", "{84}"},
    {"TruncatedThreeThenUmlaut", "\xe2\x82\xc3\xbc", "{81}"},
    {"TruncatedThenKey", "\xc3\033[D", "<Left>"},
    {"TruncatedFourThenEnter", "\xf0\x9f\x98\r", "<Enter>"},
    // In the C locale bytes that form no UTF-8 are ISO-8859-1, and C1 among them.
    {"OverlongInCLocale",
     "\xe0\x80\xaf"
     "A",
     "{85}A", Fallback},
    {"TruncatedInCLocale",
     "\xe4\xbc"
     "A",
     "{84}{AC}A", Fallback},
    {"TruncatedBeforeC1Csi",
     "\xe1\x9b"
     "A",
     "{A0}<Up>", Fallback},
};

TEST_P(KeyDecoderForms, GivesItsKeys) { EXPECT_EQ(Whole(GetParam().bytes), GetParam().keys); }

// The last moment at which what is pending still waits for more.
Millis EndOfGap(const KeyDecoder& decoder, Millis now) {
  std::optional<Millis> deadline = decoder.Deadline();
  return deadline ? *deadline - 1 : now + ReplyGapMs;
}

// Parts within the gap that the first part waits with are one, however the link cuts them.
TEST_P(KeyDecoderForms, CutAnywhereWithinTheGap) {
  std::string_view bytes = GetParam().bytes;
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    KeyDecoder decoder = Decoder();
    std::string keys = FeedText(decoder, bytes.substr(0, cut), 0);
    Millis later = EndOfGap(decoder, 0);
    EXPECT_EQ(ExpireText(decoder, later), "") << "cut at " << cut;
    keys += FeedText(decoder, bytes.substr(cut), later);
    keys += ExpireAtDeadline(decoder);
    EXPECT_EQ(keys, GetParam().keys) << "cut at " << cut;
  }
}

TEST_P(KeyDecoderForms, ByteByByteAtTheGap) {
  KeyDecoder decoder = Decoder();
  std::string keys;
  Millis now = 0;
  for (char byte : GetParam().bytes) {
    keys += FeedText(decoder, std::string_view(&byte, 1), now);
    now = EndOfGap(decoder, now);
  }
  keys += ExpireAtDeadline(decoder);
  EXPECT_EQ(keys, GetParam().keys);
}

// Past the gap the first part is settled on its own and the rest is new input, whether
// the deadline was kept or the next bytes came late.
TEST_P(KeyDecoderForms, CutAnywherePastTheGap) {
  std::string_view bytes = GetParam().bytes;
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    std::string_view first = bytes.substr(0, cut);
    std::string_view rest = bytes.substr(cut);
    std::string apart = Whole(first) + Whole(rest);

    KeyDecoder late = Decoder();
    std::string keys = FeedText(late, first, 0);
    keys += FeedText(late, rest, EndOfGap(late, 0) + 1);
    keys += ExpireAtDeadline(late);
    EXPECT_EQ(keys, apart) << "late, cut at " << cut;

    KeyDecoder expired = Decoder();
    keys = FeedText(expired, first, 0);
    keys += ExpireAtDeadline(expired);
    EXPECT_FALSE(expired.Deadline().has_value());
    keys += FeedText(expired, rest, 10 * ReplyGapMs);
    keys += ExpireAtDeadline(expired);
    EXPECT_EQ(keys, apart) << "expired, cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, KeyDecoderForms, ::testing::ValuesIn(Rows), KeyDecoderRowName);

// Longer than the decoder keeps: followed to its end and dropped, and the next key is whole.
TEST(KeyDecoder, OverlongSequencesAreDroppedWhole) {
  const std::string parameters(300, '1');
  for (const std::string& sequence :
       {"\033[" + parameters + "D", "\033[?" + parameters + "c", "\033O" + parameters + "A",
        "\033[1;" + std::string(200, ';') + "~", "\033[" + std::string(100, '0') + ";2;3D"}) {
    EXPECT_EQ(DecodeWhole(MakeEncoding(EncodingKind::Utf8), {}, "a" + sequence + "\033[Db"),
              "a<Left>b")
        << sequence.substr(0, 8);
  }
}

}  // namespace
