#include "console/typed_keys.h"

#include "console/control_chars.h"
#include "console/cp437.h"
#include "console/pc_keys.h"

namespace console {

using pc_key::Char;
using pc_key::Enter;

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
