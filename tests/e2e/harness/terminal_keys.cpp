#include "e2e/harness/terminal_keys.h"

#include <vterm.h>

#include <algorithm>
#include <iterator>

namespace e2e {

namespace {

struct NamedKey {
  Key key;
  VTermKey vterm;
};

constexpr NamedKey NamedKeys[] = {
    {Key::Up, VTERM_KEY_UP},
    {Key::Down, VTERM_KEY_DOWN},
    {Key::Left, VTERM_KEY_LEFT},
    {Key::Right, VTERM_KEY_RIGHT},
    {Key::Home, VTERM_KEY_HOME},
    {Key::End, VTERM_KEY_END},
    {Key::PageUp, VTERM_KEY_PAGEUP},
    {Key::PageDown, VTERM_KEY_PAGEDOWN},
    {Key::Insert, VTERM_KEY_INS},
    {Key::Delete, VTERM_KEY_DEL},
    {Key::Enter, VTERM_KEY_ENTER},
    {Key::Escape, VTERM_KEY_ESCAPE},
    {Key::Backspace, VTERM_KEY_BACKSPACE},
    {Key::Tab, VTERM_KEY_TAB},
};

// F1 to F12 follow one another in both.
VTermKey VTermKeyOf(Key key) {
  const NamedKey* named = std::find_if(std::begin(NamedKeys), std::end(NamedKeys),
                                       [key](const NamedKey& entry) { return entry.key == key; });
  if (named != std::end(NamedKeys)) {
    return named->vterm;
  }
  int number = static_cast<int>(key) - static_cast<int>(Key::F1) + 1;
  return static_cast<VTermKey>(VTERM_KEY_FUNCTION(number));
}

}  // namespace

void PressKey(VTerm* terminal, Key key) {
  vterm_keyboard_key(terminal, VTermKeyOf(key), VTERM_MOD_NONE);
}

}  // namespace e2e
