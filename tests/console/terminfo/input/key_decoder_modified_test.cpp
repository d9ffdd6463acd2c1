// The decoder's table, continued: keys without a character with Ctrl and Alt, as the PC's
// enhanced keyboard gives them, in every form a terminal sends them; and sequences that a
// stray byte breaks, which never complete a later one.
#include "console/terminfo/input/key_decoder_forms.h"

namespace {

constexpr EncodingKind Fallback = EncodingKind::Latin1Fallback;
constexpr EncodingKind Latin1 = EncodingKind::Latin1Locale;
constexpr EncodingKind Cp1252 = EncodingKind::Cp1252Locale;

const KeyDecoderRow ModifiedRows[] = {
    // xterm's 1;modifier, Ctrl.
    {"CtrlLeft", "\033[1;5D", "<C-Left>"},
    {"CtrlRight", "\033[1;5C", "<C-Right>"},
    {"CtrlUp", "\033[1;5A", "<C-Up>"},
    {"CtrlDown", "\033[1;5B", "<C-Down>"},
    {"CtrlHome", "\033[1;5H", "<C-Home>"},
    {"CtrlEnd", "\033[1;5F", "<C-End>"},
    {"CtrlInsert", "\033[2;5~", "<C-Ins>"},
    {"CtrlDelete", "\033[3;5~", "<C-Del>"},
    {"CtrlPageUp", "\033[5;5~", "<C-PgUp>"},
    {"CtrlPageDown", "\033[6;5~", "<C-PgDn>"},
    {"CtrlHomeTilde", "\033[1;5~\033[7;5~", "<C-Home><C-Home>"},
    {"CtrlEndTilde", "\033[4;5~\033[8;5~", "<C-End><C-End>"},
    // Alt.
    {"AltLeft", "\033[1;3D", "<A-Left>"},
    {"AltRight", "\033[1;3C", "<A-Right>"},
    {"AltUp", "\033[1;3A", "<A-Up>"},
    {"AltDown", "\033[1;3B", "<A-Down>"},
    {"AltHome", "\033[1;3H", "<A-Home>"},
    {"AltEnd", "\033[1;3F", "<A-End>"},
    {"AltInsert", "\033[2;3~", "<A-Ins>"},
    {"AltDelete", "\033[3;3~", "<A-Del>"},
    {"AltPageUp", "\033[5;3~", "<A-PgUp>"},
    {"AltPageDown", "\033[6;3~", "<A-PgDn>"},
    // Alt before Ctrl, as the PC's keyboard routine looks; Shift and the keys the PC lacks
    // change nothing, and the function keys keep their codes.
    {"CtrlAltLeft", "\033[1;7D", "<A-Left>"},
    {"CtrlAltShiftDown", "\033[1;8B", "<A-Down>"},
    {"CtrlShiftRight", "\033[1;6C", "<C-Right>"},
    {"ShiftUp", "\033[1;2A", "<Up>"},
    {"ShiftEnd", "\033[1;2F", "<End>"},
    {"ShiftPageDown", "\033[6;2~", "<PgDn>"},
    {"MetaLeft", "\033[1;9D", "<Left>"},
    {"ShiftF1", "\033[1;2P", "<F1>"},
    {"CtrlF4", "\033[1;5S", "<F4>"},
    {"ShiftF5", "\033[15;2~", "<F5>"},
    {"CtrlShiftF12", "\033[24;6~", "<F12>"},
    // Older xterms' forms, and SS3's.
    {"ModifierAloneOlderXterm", "\033[5D", "<C-Left>"},
    {"ModifierAfterEmptyParameter", "\033[;5D", "<C-Left>"},
    {"Ss3Modifier", "\033O5D", "<C-Left>"},
    {"Ss3AltHome", "\033O3H", "<A-Home>"},
    {"Ss3ModifiedF1", "\033O2P", "<F1>"},
    {"CtrlLeftInTmuxLine", "ABC\033[1;5DZ", "ABC<C-Left>Z"},
    {"C1CsiAltDelete",
     "\x9b"
     "3;3~",
     "<A-Del>", Fallback},
    // rxvt: a-d with Shift (CSI) or Ctrl (SS3), ^ Ctrl, $ Shift, @ both, ESC before Alt.
    {"RxvtShiftUp", "\033[a", "<Up>"},
    {"RxvtShiftLeft", "\033[d", "<Left>"},
    {"RxvtCtrlUp", "\033Oa", "<C-Up>"},
    {"RxvtCtrlDown", "\033Ob", "<C-Down>"},
    {"RxvtCtrlRight", "\033Oc", "<C-Right>"},
    {"RxvtCtrlLeft", "\033Od", "<C-Left>"},
    {"RxvtCtrlHome", "\033[7^", "<C-Home>"},
    {"RxvtCtrlEnd", "\033[8^", "<C-End>"},
    {"RxvtCtrlPageUp", "\033[5^", "<C-PgUp>"},
    {"RxvtCtrlDelete", "\033[3^", "<C-Del>"},
    {"RxvtShiftEnd", "\033[8$", "<End>"},
    {"RxvtShiftDelete", "\033[3$", "<Del>"},
    {"RxvtCtrlInsert", "\033[2^", "<C-Ins>"},
    {"RxvtCtrlShiftHome", "\033[7@", "<C-Home>"},
    {"RxvtCtrlF1", "\033[11^", "<F1>"},
    {"RxvtShiftF12", "\033[24$", "<F12>"},
    {"RxvtShiftInsertThenText", "\033[2$x", "<Ins>x"},
    {"RxvtAltLeft", "\033\033[D", "<A-Left>"},
    {"RxvtAltUpSs3", "\033\033OA", "<A-Up>"},
    {"RxvtAltDelete", "\033\033[3~", "<A-Del>"},
    {"RxvtAltCtrlLeft", "\033\033Od", "<A-Left>"},
    {"RxvtAltPageDown", "\033\033[6~", "<A-PgDn>"},
    {"RxvtAltEnterIsEnter", "\033\033OM", "<Enter>"},
    // kitty's keypad and its lock bits (Caps Lock 64, Num Lock 128), which change nothing.
    {"KittyCtrlKeypadLeft", "\033[57417;5u", "<C-Left>"},
    {"KittyAltKeypadHome", "\033[57423;3u", "<A-Home>"},
    {"KittyCtrlKeypadDelete", "\033[57426;5:1u", "<C-Del>"},
    {"KittyNumLockLeft", "\033[1;129D", "<Left>"},
    {"KittyNumLockCtrlLeft", "\033[1;133D", "<C-Left>"},
    {"KittyCtrlLeftRelease", "a\033[1;5:3Db", "ab"},
    // Alt-Backspace in each form; Ctrl-Backspace stays Backspace, Ctrl-C a break.
    {"AltBackspace", "\033\x7f", "<A-BS>"},
    {"AltCtrlH", "\033\b", "<A-BS>"},
    {"KittyAltBackspace", "\033[127;3u", "<A-BS>"},
    {"ModifyOtherKeysAltBackspace", "\033[27;3;127~", "<A-BS>"},
    {"KittyCtrlBackspace", "\033[127;5u", "<BS>"},
    {"Cons25AltDelete", "\033\x7f", "<A-Del>", EncodingKind::Utf8, KeyStrings::Cons25},
    {"AltKeyStringLeft", "\033\033OD", "<A-Left>"},
};

INSTANTIATE_TEST_SUITE_P(Modified, KeyDecoderForms, ::testing::ValuesIn(ModifiedRows),
                         KeyDecoderRowName);

// ESC, a C1 control or a byte that forms no UTF-8 ends a key's sequence: what it took is
// dropped, nothing is typed from it, and an ESC starts the next; the rest is read afresh.
const KeyDecoderRow BrokenRows[] = {
    // Line noise before the confirmation box's keypad Enter, in every locale.
    {"NoiseThenKeypadEnter", "\033%\033\x9eOM", "OM"},
    {"NoiseThenKeypadEnterInCLocale", "\033%\033\x9eOM", "OM", Fallback},
    {"NoiseThenKeypadEnterInLatin1", "\033%\033\x9eOM", "OM", Latin1},
    {"NoiseThenKeypadEnterInCp1252", "\033%\033\x9eOM", "OM", Cp1252},
    {"EncodedC1ThenKeypadEnter", "\033\xc2\x9eOM", "OM"},
    // ESC, then a C1 control or a stray byte, then the rest of a key.
    {"EscC1CsiThenUp",
     "\033\x9b"
     "A",
     "A", Fallback},
    {"EscC1Ss3ThenF1", "\033\x8fP", "P", Fallback},
    {"EscStrayByteThenSs3Up", "\033\xffOA", "OA"},
    {"EscStrayContinuationThenLeft", "\033\x80[D", "[D"},
    {"EscStrayByteThenSs3UpInCLocale", "\033\x80OA", "OA", Fallback},
    {"EscCutCharacterThenKeypadEnter", "\033\xc3OM", "OM"},
    {"EscCutCharacterThenKeypadEnterInCLocale", "\033\xe2\x82OM", "OM", Fallback},
    // Inside CSI, SS3 and the Linux console's F-keys.
    {"CsiThenC1ThenFinal",
     "\033[1;\xc2\x9e"
     "5D",
     "5D"},
    {"CsiThenC1InCLocale",
     "\033[1;\x9e"
     "5D",
     "5D", Fallback},
    {"CsiThenStrayByte",
     "\033[1;\xff"
     "5D",
     "5D"},
    {"Ss3ThenStrayByte", "\033O\xfeM", "M"},
    {"LinuxFunctionThenC1",
     "\033[[\x9b"
     "A",
     "A", Fallback},
    // ESC inside a sequence starts a whole one of its own.
    {"EscInsideSs3ThenKeypadEnter", "\033O\033OM", "<Enter>"},
    {"EscInsideLinuxFunction", "\033[[\033[[A", "<F1>"},
    {"EscAfterEscThenCtrlC", "\033\033\x03", "<Break>"},
};

INSTANTIATE_TEST_SUITE_P(Broken, KeyDecoderForms, ::testing::ValuesIn(BrokenRows),
                         KeyDecoderRowName);

}  // namespace
