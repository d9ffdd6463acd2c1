#include "console/win32/key_mapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/key_decoding.h"

namespace {

using console::KeyEvent;
using console::win32::ConsoleKey;
using console::win32::PcKey;
namespace vk = console::win32::vk;
namespace key_state = console::win32::key_state;

constexpr std::uint16_t VkShift = 0x10;
constexpr std::uint16_t VkControl = 0x11;
constexpr std::uint16_t VkReturn = 0x0D;
constexpr std::uint16_t VkBack = 0x08;
constexpr std::uint16_t VkTab = 0x09;
constexpr std::uint32_t ShiftPressed = 0x0010;
constexpr std::uint32_t EnhancedKey = 0x0100;
constexpr std::uint32_t NumLockOn = 0x0020;
constexpr std::uint32_t AltGr = key_state::RightAlt | key_state::LeftCtrl;

ConsoleKey Down(std::uint16_t virtualKey, char16_t ch, std::uint32_t state = 0) {
  return ConsoleKey{true, virtualKey, ch, state};
}
ConsoleKey Up(std::uint16_t virtualKey, char16_t ch, std::uint32_t state = 0) {
  return ConsoleKey{false, virtualKey, ch, state};
}

struct Case {
  const char* what;
  ConsoleKey key;
  const char* expected;  // as DescribeKeys writes it; empty for no key
};

// What the console reports, as ReadConsoleInputW gives it (wine's console gives the same
// fields for these keys).
const Case Cases[] = {
    {"a letter", Down('A', u'a'), "a"},
    {"a capital", Down('A', u'A', ShiftPressed), "A"},
    {"its release", Up('A', u'a'), ""},
    {"an umlaut, as code page 437", Down(0xDE, u'\u00E4'), "{84}"},
    {"sharp s", Down(0xDB, u'\u00DF'), "{E1}"},
    {"a character code page 437 lacks", Down('E', u'\u20AC', AltGr), ""},
    {"half of a character beyond the BMP", Down(0, u'\xD83D'), ""},
    {"a control glyph typed as a character", Down(0, u'\u263A'), ""},
    {"Enter", Down(VkReturn, u'\r'), "<Enter>"},
    {"Backspace", Down(VkBack, u'\b'), "<BS>"},
    {"Tab", Down(VkTab, u'\t'), "<Tab>"},
    {"Esc with no character", Down(vk::Escape, 0), "{1B}"},
    {"Esc with its character", Down(vk::Escape, u'\x1B'), "{1B}"},
    {"Esc with Shift", Down(vk::Escape, 0, ShiftPressed), "{1B}"},
    {"Ctrl-C read as a key", Down('C', u'\x03', key_state::LeftCtrl), "<Break>"},
    {"Ctrl-C with the right Ctrl", Down('C', u'\x03', key_state::RightCtrl), "<Break>"},
    {"Ctrl-Break read as a key", Down(vk::Cancel, u'\x03', key_state::LeftCtrl), "<Break>"},
    {"another Ctrl letter", Down('A', u'\x01', key_state::LeftCtrl), "{01}"},
    {"Alt and a letter", Down('X', u'x', key_state::LeftAlt), ""},
    {"right Alt and a letter", Down('X', u'x', key_state::RightAlt), ""},
    {"Alt and Shift and a letter", Down('X', u'X', key_state::LeftAlt | ShiftPressed), ""},
    {"AltGr brace", Down('7', u'{', AltGr), "{7B}"},
    {"AltGr closing brace", Down('0', u'}', AltGr), "}"},
    {"AltGr bracket", Down('8', u'[', AltGr), "["},
    {"AltGr closing bracket", Down('9', u']', AltGr), "]"},
    {"AltGr backslash", Down(0xDB, u'\\', AltGr), "\\"},
    {"AltGr bar", Down(0xE2, u'|', AltGr), "|"},
    {"AltGr tilde", Down(0xBB, u'~', AltGr), "~"},
    {"AltGr at", Down('Q', u'@', AltGr), "@"},
    {"Ctrl and left Alt give a character too",
     Down('Q', u'@', key_state::LeftAlt | key_state::LeftCtrl), "@"},
    {"Ctrl and Alt with no character", Down('A', 0, AltGr), ""},
    {"Alt pressed", Down(vk::Menu, 0, key_state::LeftAlt), ""},
    {"Alt released after a number pad code", Up(vk::Menu, u'\u00FC'), "{81}"},
    {"Alt released plainly", Up(vk::Menu, 0), ""},
    {"Shift alone", Down(VkShift, 0, ShiftPressed), ""},
    {"Ctrl alone", Down(VkControl, 0, key_state::LeftCtrl), ""},
    {"a key the PC lacks", Down(0x5B, 0), ""},  // the Windows key
    {"a number pad digit", Down(0x64, u'4', NumLockOn), "4"},
    // With Ctrl or Alt the enhanced keyboard's own codes, Alt first; Shift changes nothing.
    {"Ctrl-Left", Down(vk::Left, 0, key_state::LeftCtrl | EnhancedKey), "<C-Left>"},
    {"Ctrl-Delete", Down(vk::Delete, 0, key_state::RightCtrl | EnhancedKey), "<C-Del>"},
    {"Ctrl-Home", Down(vk::Home, 0, key_state::LeftCtrl), "<C-Home>"},
    {"Shift-Left", Down(vk::Left, 0, ShiftPressed | EnhancedKey), "<Left>"},
    {"Shift-F1", Down(vk::F1, 0, ShiftPressed), "<F1>"},
    {"Ctrl-F1", Down(vk::F1, 0, key_state::LeftCtrl), "<F1>"},
    {"Alt-Up", Down(vk::Up, 0, key_state::LeftAlt), "<A-Up>"},
    {"Alt-PageDown", Down(vk::PageDown, 0, key_state::LeftAlt), "<A-PgDn>"},
    {"Ctrl-Alt-Insert", Down(vk::Insert, 0, key_state::LeftAlt | key_state::LeftCtrl), "<A-Ins>"},
    {"Alt-Backspace", Down(vk::Back, u'\b', key_state::LeftAlt), "<A-BS>"},
    {"Backspace", Down(vk::Back, u'\b'), "<BS>"},
    {"Delete's release", Up(vk::Delete, 0, EnhancedKey), ""},
};

std::string Described(const std::optional<KeyEvent>& key) {
  return key ? DescribeKeys(std::span<const KeyEvent>(&*key, 1)) : std::string();
}

TEST(Win32KeyMapping, EachEventGivesThePcKey) {
  for (const Case& c : Cases) {
    EXPECT_EQ(Described(PcKey(c.key)), c.expected) << c.what;
  }
}

struct Extended {
  std::uint16_t virtualKey;
  const char* key;
};

// Every key without a character that the toolkit reads, with and without the enhanced
// flag (the cursor block and the number pad with Num Lock off).
TEST(Win32KeyMapping, ExtendedKeysGiveTheirScanCodes) {
  const Extended keys[] = {
      {vk::Up, "<Up>"},       {vk::Down, "<Down>"},     {vk::Left, "<Left>"},
      {vk::Right, "<Right>"}, {vk::Home, "<Home>"},     {vk::End, "<End>"},
      {vk::PageUp, "<PgUp>"}, {vk::PageDown, "<PgDn>"}, {vk::Insert, "<Ins>"},
      {vk::Delete, "<Del>"},  {0x70, "<F1>"},           {0x71, "<F2>"},
      {0x72, "<F3>"},         {0x73, "<F4>"},           {0x74, "<F5>"},
      {0x75, "<F6>"},         {0x76, "<F7>"},           {0x77, "<F8>"},
      {0x78, "<F9>"},         {0x79, "<F10>"},          {0x7A, "<F11>"},
      {0x7B, "<F12>"},
  };
  for (const Extended& key : keys) {
    for (std::uint32_t state : {std::uint32_t{0}, EnhancedKey}) {
      EXPECT_EQ(Described(PcKey(Down(key.virtualKey, 0, state))), key.key)
          << "virtual key " << key.virtualKey << " state " << state;
      EXPECT_EQ(PcKey(Up(key.virtualKey, 0, state)), std::nullopt)
          << "release of virtual key " << key.virtualKey;
    }
  }
}

}  // namespace
