#include "console/win32/key_mapping.h"

#include "console/control_chars.h"
#include "console/pc_keys.h"
#include "console/typed_keys.h"

namespace console::win32 {
namespace {

struct ExtendedKey {
  std::uint16_t virtualKey;
  KeyEvent key;
};

// With Ctrl or Alt, a cursor or editing key gives the enhanced keyboard's code of its own.
constexpr ExtendedKey ExtendedKeys[] = {
    {vk::Up, pc_key::Up},         {vk::Down, pc_key::Down},
    {vk::Left, pc_key::Left},     {vk::Right, pc_key::Right},
    {vk::Home, pc_key::Home},     {vk::End, pc_key::End},
    {vk::PageUp, pc_key::PageUp}, {vk::PageDown, pc_key::PageDown},
    {vk::Insert, pc_key::Insert}, {vk::Delete, pc_key::Delete},
    {vk::F1, pc_key::F1},         {vk::F1 + 1, pc_key::F2},
    {vk::F1 + 2, pc_key::F3},     {vk::F1 + 3, pc_key::F4},
    {vk::F1 + 4, pc_key::F5},     {vk::F1 + 5, pc_key::F6},
    {vk::F1 + 6, pc_key::F7},     {vk::F1 + 7, pc_key::F8},
    {vk::F1 + 8, pc_key::F9},     {vk::F1 + 9, pc_key::F10},
    {vk::F1 + 10, pc_key::F11},   {vk::F12, pc_key::F12},
};

constexpr std::uint32_t AnyAlt = key_state::LeftAlt | key_state::RightAlt;
constexpr std::uint32_t AnyCtrl = key_state::LeftCtrl | key_state::RightCtrl;

std::optional<KeyEvent> CharKey(char16_t ch) {
  if (ch >= 0xD800 && ch <= 0xDFFF) {
    return std::nullopt;  // half of a character outside the BMP, which code page 437 lacks
  }
  return ch < 0x20 || ch == DeleteChar ? ControlKey(ch) : CharacterKey(ch);
}

}  // namespace

std::optional<KeyEvent> PcKey(const ConsoleKey& key) {
  if (!key.keyDown) {
    if (key.virtualKey == vk::Menu && key.ch != 0) {
      return CharKey(key.ch);
    }
    return std::nullopt;
  }
  if (key.virtualKey == vk::Escape) {
    return pc_key::Char(Escape);
  }
  if (key.virtualKey == vk::Cancel) {
    return KeyEvent{KeyEvent::Kind::Break, 0};
  }
  const bool alt = (key.controlKeyState & AnyAlt) != 0;
  const bool ctrl = (key.controlKeyState & AnyCtrl) != 0;
  for (const ExtendedKey& extended : ExtendedKeys) {
    if (extended.virtualKey == key.virtualKey) {
      return WithCtrlOrAlt(extended.key, ctrl, alt);
    }
  }
  if (key.virtualKey == vk::Back && alt && !ctrl) {
    return WithCtrlOrAlt(pc_key::Char(Backspace), false, true);
  }
  if (key.ch == 0) {
    return std::nullopt;
  }
  if (alt && !ctrl) {
    return std::nullopt;
  }
  return CharKey(key.ch);
}

}  // namespace console::win32
