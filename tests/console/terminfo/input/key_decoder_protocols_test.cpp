// The decoder's table, continued: sequences that can no longer be a reply, bracketed
// paste, mouse reports, and the keyboard protocols that turn keys into sequences.
#include "console/terminfo/input/key_decoder_forms.h"

namespace {

const KeyDecoderRow ProtocolRows[] = {
    // No reply holds a C0 control but its end: on one, the sequence is given up and its
    // characters are the keys they are. ESC and the introducer came together: Alt and
    // that character, nothing. An ESC drops what came before it and starts anew.
    {"EscInsideCsi", "\033[1;\033[D", "<Left>"},
    {"EnterInsideCsi", "\033[1;\r", "1;<Enter>"},
    {"DelInsideCsi", "\033[1\x7f", "1<BS>"},
    {"UmlautInsideSs3", "\033O\xc3\xa4", "{84}"},
    {"EnterInsideSs3", "\033O1\r", "1<Enter>"},
    {"EnterInsideLinuxFunction", "\033[[\r", "[<Enter>"},
    {"CtrlCInsideString", "\033]0;ab\x03", "0;ab<Break>"},
    {"CancelInsideString", "\033]0;ab\x18X", "0;ab{18}X"},
    {"NewSequenceEndsString", "\033]0;x\033[A", "0;x<Up>"},
    {"DcsThenTypingThenEnter", "\033PETER\r", "ETER<Enter>"},
    {"OscThenTypingThenEnter", "\033]PETER\r", "PETER<Enter>"},
    {"ApcThenLineFeed", "\033_ab\ncd", "ab<Enter>cd"},
    {"PmThenTab", "\033^ab\tc", "ab<Tab>c"},
    {"SosThenBackspace", "\033Xab\bc", "ab<BS>c"},
    {"StringThenDel", "\033]ab\x7f", "ab<BS>"},
    {"UmlautKeptInString", "\033]M\xc3\xbc\r", "M{81}<Enter>"},
    {"StringInsideString", "\033Pa\033Pb\r", "ab<Enter>"},
    {"EscInsideStringThenKey", "\033]a\033OA", "a<Up>"},
    // A bracketed paste is no reply: its controls are keys, whatever comes before.
    {"PasteKeepsItsControls", "\033[200~a\r\nb\tc\x7f\033[201~", "a<Enter>b<Tab>c<BS>"},
    {"PasteOfOscLookalike", "\033[200~]0;x\r\033[201~", "]0;x<Enter>"},
    {"PasteBetweenKeys", "\033[D\033[200~AB\033[201~\033[C", "<Left>AB<Right>"},
    // Mouse reports in every form are dropped whole, and their bytes are never typed.
    {"X10Click", "a\033[M !!b", "ab"},
    {"X10ClickColumn78", "\033[M n!", ""},
    {"X10ClickColumn74", "\033[M j!", ""},
    {"X10Release", "a\033[M#!!b", "ab"},
    {"X10Motion", "a\033[MC!!\033[MC\"!b", "ab"},
    {"X10WideColumns",
     "a\033[M \xff\xfe"
     "b",
     "ab"},
    {"X10ExtendedCoordinates",
     "a\033[M \xc4\x80\xdf\xbf"
     "b",
     "ab"},
    {"X10LeadByteAlone", "a\033[M \xc3!b", "ab"},
    {"X10LeadByteLast",
     "a\033[M !\xc3"
     "b",
     "ab"},
    {"X10ThenLineFeed", "\033[M !\n", "M !<Enter>"},
    {"SgrWheel", "A\033[<64;10;5MB", "AB"},
    {"UrxvtMouse", "A\033[32;10;5MB", "AB"},
    // kitty's keyboard protocol and xterm's modifyOtherKeys: the keys the program uses, with
    // and without the event and text fields.
    {"KittyCtrlC", "\033[99;5u", "<Break>"},
    {"KittyCtrlCPress", "\033[99;5:1u", "<Break>"},
    {"KittyCtrlShiftC", "\033[99:67;6u", "<Break>"},
    {"KittyCtrlCRelease", "a\033[99;5:3ub", "ab"},
    {"ModifyOtherKeysCtrlC", "\033[27;5;99~", "<Break>"},
    {"KittyEnter", "\033[13u", "<Enter>"},
    {"KittyEnterPressAndRelease", "\033[13;1:1u\033[13;1:3u", "<Enter>"},
    {"KittyShiftEnter", "\033[13;2u", "<Enter>"},
    {"ModifyOtherKeysShiftEnter", "\033[27;2;13~", "<Enter>"},
    {"KittyBackspace", "\033[127u", "<BS>"},
    {"ModifyOtherKeysCtrlBackspace", "\033[27;5;127~", "<BS>"},
    {"KittyEscIsNoKey", "\033[27ua\033[27;1:3u", "a"},
    {"KittyTab", "\033[9u", "<Tab>"},
    {"KittyShiftTab", "\033[9;2u", ""},
    {"KittyKeypadEnter", "\033[57414u", "<Enter>"},
    {"KittyKeypadDigits", "\033[57399u\033[57400;1:1u\033[57408;129u", "019"},
    {"KittyKeypadNavigation", "\033[57417u\033[57423u\033[57425u\033[57426u",
     "<Left><Home><Ins><Del>"},
    {"KittyLetter", "\033[97u", "a"},
    {"KittyLetterRepeat", "\033[97;1:2u", "a"},
    {"KittyLetterRelease", "\033[97;1:3u", ""},
    {"KittyShiftLetter", "\033[97;2u", "A"},
    {"KittyCapsLockLetter", "\033[97;65u", "A"},
    {"KittyShiftedAlternate", "\033[49:33;2u", "!"},
    {"KittyText", "\033[97;2;65u", "A"},
    {"KittyTextLeftOutModifiers", "\033[228;;228u", "{84}"},
    {"KittyAltLetter", "\033[120;3u", "<scan 45>"},
    {"KittyCtrlLetter", "\033[97;5u", "{01}"},
    {"KittyModifierKeyAlone", "\033[57441;2u\033[57441;2:3u", ""},
    {"ModifyOtherKeysShiftLetter", "\033[27;2;65~", "A"},
    {"ModifyOtherKeysEsc", "\033[27;1;27~", ""},
    {"KittyArrowEvents", "\033[1;1:1C\033[1;1:3C\033[1;5:2C", "<Right><C-Right>"},
    {"KittyHomeEndWithEvents", "\033[1;1:1H\033[1;1:1F", "<Home><End>"},
    {"KittyTildeKeyEvents", "\033[2;1:1~\033[3;1:3~\033[3;5:1~", "<Ins><C-Del>"},
    {"KittyF3", "\033[13~", "<F3>"},
    {"KittyTextOfTwoCharactersTakesTheKey", "\033[97;1;97:98u", "a"},
    {"FourFieldsAreNoKey", "a\033[97;1;97;1ub\033[1;1;1;1:1~", "ab"},
    {"FiveTextPartsAreNoKey", "a\033[97;1;97:98:99:100:101ub", "ab"},
    {"ThreeKeyPartsAreNoKey", "a\033[97:65:97:1ub", "ab"},
};

INSTANTIATE_TEST_SUITE_P(Protocols, KeyDecoderForms, ::testing::ValuesIn(ProtocolRows),
                         KeyDecoderRowName);

}  // namespace
