#include "console/typed_keys.h"

#include "console/control_chars.h"
#include "console/cp437.h"
#include "console/pc_keys.h"

namespace console {

using pc_key::Char;
using pc_key::Enter;
using pc_key::Scan;

namespace {

struct ModifiedCodes {
  KeyEvent plain;
  KeyEvent ctrl;
  KeyEvent alt;
};
constexpr ModifiedCodes Modified[] = {
    {pc_key::Left, Scan(115), Scan(155)},         {pc_key::Right, Scan(116), Scan(157)},
    {pc_key::End, Scan(117), Scan(159)},          {pc_key::PageDown, Scan(118), Scan(161)},
    {pc_key::Home, Scan(119), Scan(151)},         {pc_key::PageUp, Scan(132), Scan(153)},
    {pc_key::Up, Scan(141), Scan(152)},           {pc_key::Down, Scan(145), Scan(160)},
    {pc_key::Insert, Scan(146), Scan(162)},       {pc_key::Delete, Scan(147), Scan(163)},
    {Char(Backspace), Char(Backspace), Scan(14)},
};

bool Same(KeyEvent a, KeyEvent b) { return a.kind == b.kind && a.code == b.code; }

}  // namespace

KeyEvent WithCtrlOrAlt(KeyEvent key, bool ctrl, bool alt) {
  for (const ModifiedCodes& codes : Modified) {
    if (Same(codes.plain, key) || Same(codes.ctrl, key)) {
      return alt ? codes.alt : ctrl ? codes.ctrl : key;
    }
  }
  return key;
}

std::optional<KeyEvent> ControlKey(char32_t ch) {
  switch (ch) {
    case Nul:
      return std::nullopt;
    case CtrlC:
      return KeyEvent{KeyEvent::Kind::Break, 0};
    case Backspace:
    case DeleteChar:
      return Char(Backspace);
    case LineFeed:
    case CarriageReturn:
      return Enter;
    default:
      return Char(static_cast<std::uint8_t>(ch));
  }
}

std::optional<KeyEvent> CharacterKey(char32_t ch) {
  std::optional<std::uint8_t> code = Cp437FromUnicode(ch);
  if (!code || *code < 0x20 || *code == DeleteChar) {
    return std::nullopt;  // typed glyphs of control bytes would act as those keys
  }
  return Char(*code);
}

}  // namespace console
