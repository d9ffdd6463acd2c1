#include "console/terminfo/input/key_tables.h"

#include <cstddef>

#include "console/control_chars.h"
#include "console/pc_keys.h"
#include "console/terminfo/input/key_parameters.h"

namespace console {
namespace {

using namespace pc_key;  // NOLINT(google-build-using-namespace)

template <typename Code>
struct Entry {
  Code code;
  KeyEvent key;
};

// Letter finals, after CSI and after SS3.
constexpr Entry<char32_t> Letters[] = {
    {'A', Up},  {'B', Down}, {'C', Right}, {'D', Left}, {'H', Home},
    {'F', End}, {'P', F1},   {'Q', F2},    {'R', F3},   {'S', F4},
};
// rxvt's cursor keys with Shift (after CSI) or Ctrl (after SS3).
constexpr Entry<char32_t> RxvtLetters[] = {{'a', Up}, {'b', Down}, {'c', Right}, {'d', Left}};

// The keypad in application mode, after SS3.
constexpr Entry<char32_t> Keypad[] = {
    {'M', Enter},     {'I', Char('\t')}, {' ', Char(' ')}, {'X', Char('=')}, {'j', Char('*')},
    {'k', Char('+')}, {'l', Char(',')},  {'m', Char('-')}, {'n', Char('.')}, {'o', Char('/')},
    {'p', Char('0')}, {'q', Char('1')},  {'r', Char('2')}, {'s', Char('3')}, {'t', Char('4')},
    {'u', Char('5')}, {'v', Char('6')},  {'w', Char('7')}, {'x', Char('8')}, {'y', Char('9')},
};

// The number of CSI n ~ (rxvt: n ^ with Ctrl, n $ with Shift, n @ with both).
constexpr Entry<int> Numbered[] = {
    {1, Home}, {2, Insert}, {3, Delete}, {4, End},  {5, PageUp}, {6, PageDown}, {7, Home},
    {8, End},  {11, F1},    {12, F2},    {13, F3},  {14, F4},    {15, F5},      {17, F6},
    {18, F7},  {19, F8},    {20, F9},    {21, F10}, {23, F11},   {24, F12},
};

// kitty's numbers for the keypad, from KP_0 on, and Enter, Tab, Backspace in CSI u.
constexpr int KittyKeypadFirst = 57399;
constexpr Entry<int> CodeKeys[] = {
    {13, Enter},
    {9, Char('\t')},
    {127, Char(Backspace)},
    {8, Char(Backspace)},
    {KittyKeypadFirst + 10, Char('.')},
    {KittyKeypadFirst + 11, Char('/')},
    {KittyKeypadFirst + 12, Char('*')},
    {KittyKeypadFirst + 13, Char('-')},
    {KittyKeypadFirst + 14, Char('+')},
    {KittyKeypadFirst + 15, Enter},
    {KittyKeypadFirst + 16, Char('=')},
    {KittyKeypadFirst + 17, Char(',')},
    {KittyKeypadFirst + 18, Left},
    {KittyKeypadFirst + 19, Right},
    {KittyKeypadFirst + 20, Up},
    {KittyKeypadFirst + 21, Down},
    {KittyKeypadFirst + 22, PageUp},
    {KittyKeypadFirst + 23, PageDown},
    {KittyKeypadFirst + 24, Home},
    {KittyKeypadFirst + 25, End},
    {KittyKeypadFirst + 26, Insert},
    {KittyKeypadFirst + 27, Delete},
};

// The PC's scan codes of Alt with the letters (US layout) and the digits 1-9, 0.
constexpr std::uint8_t AltLetterScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr std::uint8_t AltDigitOne = 120;

template <typename Code, std::size_t N>
std::optional<KeyEvent> Find(const Entry<Code> (&table)[N], Code code) {
  for (const Entry<Code>& entry : table) {
    if (entry.code == code) {
      return entry.key;
    }
  }
  return std::nullopt;
}

// A letter key comes plain, with the modifier alone (older xterms) or as 1;modifier.
// This keeps a cursor position report (row;column R) from passing for F3.
bool LetterParameters(const KeyParameters& parameters) {
  return parameters.fields < 2 || parameters.number <= 1;
}

// The modifiers that the PC keyboard has no character for.
constexpr int NoCharacterModifiers = ModifierAlt | ModifierSuper | ModifierHyper | ModifierMeta;

int ModifierBits(const KeyParameters& parameters) {
  return parameters.modifiers > 0 ? parameters.modifiers - 1 : 0;
}

// A letter key's modifiers: 1;modifiers, or the modifiers alone (older xterms).
int LetterModifierBits(const KeyParameters& parameters) {
  return parameters.fields == 1 && parameters.number > 1 ? parameters.number - 1
                                                         : ModifierBits(parameters);
}

std::optional<KeyEvent> Modify(std::optional<KeyEvent> key, int modifierBits) {
  return key ? std::optional<KeyEvent>(WithModifiers(*key, modifierBits)) : std::nullopt;
}

// A key that types a character, by its code (CSI u, modifyOtherKeys), as the PC gives it.
std::optional<KeyEvent> TextKey(char32_t code, const KeyParameters& parameters) {
  int modifiers = ModifierBits(parameters);
  if ((modifiers & NoCharacterModifiers) != 0) {
    return AltKey(code);
  }
  if ((modifiers & ModifierCtrl) != 0) {
    // Ctrl with @, a letter and [ \ ] ^ _ is a control byte, whatever Shift says.
    char32_t upper = code >= 'a' && code <= 'z' ? code - 0x20 : code;
    if (upper >= '@' && upper <= '_') {
      return ControlKey(upper & 0x1F);
    }
    return std::nullopt;
  }
  if (parameters.textLength == 1) {
    return CharacterKey(parameters.text[0]);  // what the layout gives
  }
  bool shift = (modifiers & ModifierShift) != 0;
  if (shift && parameters.shifted != 0) {
    return CharacterKey(parameters.shifted);
  }
  bool capsLock = (modifiers & ModifierCapsLock) != 0;
  if (shift != capsLock && code >= 'a' && code <= 'z') {
    return CharacterKey(code - 0x20);
  }
  return CharacterKey(code);
}

// A key by its code: CSI code u, and xterm's CSI 27 ; modifiers ; code ~.
std::optional<KeyEvent> CodeKey(int code, const KeyParameters& parameters) {
  if (code >= KittyKeypadFirst && code < KittyKeypadFirst + 10) {
    return Char(static_cast<std::uint8_t>('0' + code - KittyKeypadFirst));
  }
  if (code == '\t' && (ModifierBits(parameters) & ModifierShift) != 0) {
    return std::nullopt;  // Shift-Tab, which CSI Z gives too
  }
  if (std::optional<KeyEvent> key = Find(CodeKeys, code)) {
    return WithModifiers(*key, ModifierBits(parameters));
  }
  if (code < 0x20 || (code >= DeleteChar && code < 0xA0)) {
    return std::nullopt;  // Esc, which a lone ESC gives: nothing
  }
  return TextKey(static_cast<char32_t>(code), parameters);
}

constexpr int ModifyOtherKeysNumber = 27;

}  // namespace

KeyEvent WithModifiers(KeyEvent key, int modifierBits) {
  return WithCtrlOrAlt(key, (modifierBits & ModifierCtrl) != 0, (modifierBits & ModifierAlt) != 0);
}

std::optional<KeyEvent> AltKey(char32_t ch) {
  if (ch == ' ') {
    return Char(' ');
  }
  char32_t lower = ch >= 'A' && ch <= 'Z' ? ch + 0x20 : ch;
  if (lower >= 'a' && lower <= 'z') {
    return Scan(AltLetterScans[lower - 'a']);
  }
  if (ch >= '1' && ch <= '9') {
    return Scan(static_cast<std::uint8_t>(AltDigitOne + (ch - '1')));
  }
  if (ch == '0') {
    return Scan(AltDigitOne + 9);
  }
  return std::nullopt;
}

std::optional<KeyEvent> CsiKey(std::span<const char32_t> body, char32_t final) {
  std::optional<KeyParameters> parameters = ParseKeyParameters(body);
  if (!parameters || parameters->event == KeyRelease) {
    return std::nullopt;
  }
  if (final == 'u' && parameters->fields > 0) {
    return CodeKey(parameters->number, *parameters);
  }
  if (final == '~' && parameters->number == ModifyOtherKeysNumber && parameters->fields == 3 &&
      !parameters->subParameters) {
    return CodeKey(parameters->third, *parameters);
  }
  if (parameters->fields > 2 || parameters->shifted != 0) {
    return std::nullopt;
  }
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    if (parameters->fields == 0 || (final != '~' && parameters->subParameters)) {
      return std::nullopt;
    }
    // rxvt: ^ Ctrl, $ Shift, @ both.
    int bits = final == '~' ? ModifierBits(*parameters) : final == '$' ? 0 : ModifierCtrl;
    return Modify(Find(Numbered, parameters->number), bits);
  }
  if (!LetterParameters(*parameters)) {
    return std::nullopt;
  }
  if (std::optional<KeyEvent> key = Find(RxvtLetters, final)) {
    return key;  // Shift
  }
  return Modify(Find(Letters, final), LetterModifierBits(*parameters));
}

std::optional<KeyEvent> Ss3Key(std::span<const char32_t> body, char32_t final) {
  std::optional<KeyParameters> parameters = ParseKeyParameters(body);
  if (!parameters || parameters->subParameters || parameters->fields > 2 ||
      !LetterParameters(*parameters)) {
    return std::nullopt;
  }
  if (std::optional<KeyEvent> key = Find(RxvtLetters, final)) {
    return WithModifiers(*key, ModifierCtrl);
  }
  if (std::optional<KeyEvent> key = Find(Letters, final)) {
    return WithModifiers(*key, LetterModifierBits(*parameters));
  }
  return Find(Keypad, final);
}

std::optional<KeyEvent> LinuxFunctionKey(char32_t letter) {
  constexpr KeyEvent Keys[] = {F1, F2, F3, F4, F5};
  if (letter < 'A' || letter > 'E') {
    return std::nullopt;
  }
  return Keys[letter - 'A'];
}

}  // namespace console
