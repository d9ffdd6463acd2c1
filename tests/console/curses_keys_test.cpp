#include <curses.h>
#include <gtest/gtest.h>

#include <optional>

#include "console/curses_terminal.h"

namespace {

using console::KeyEvent;
using console::MapCursesKey;
using Kind = KeyEvent::Kind;

struct Case {
  const char* name;
  int status;
  unsigned value;
  std::optional<KeyEvent> expected;
};

constexpr KeyEvent Extended(std::uint8_t scan) { return KeyEvent{Kind::Extended, scan}; }
constexpr KeyEvent Char(std::uint8_t ch) { return KeyEvent{Kind::Character, ch}; }

const Case Cases[] = {
    {"up", KEY_CODE_YES, KEY_UP, Extended(72)},
    {"down", KEY_CODE_YES, KEY_DOWN, Extended(80)},
    {"left", KEY_CODE_YES, KEY_LEFT, Extended(75)},
    {"right", KEY_CODE_YES, KEY_RIGHT, Extended(77)},
    {"home", KEY_CODE_YES, KEY_HOME, Extended(71)},
    {"end", KEY_CODE_YES, KEY_END, Extended(79)},
    {"page up", KEY_CODE_YES, KEY_PPAGE, Extended(73)},
    {"page down", KEY_CODE_YES, KEY_NPAGE, Extended(81)},
    {"insert", KEY_CODE_YES, KEY_IC, Extended(82)},
    {"delete", KEY_CODE_YES, KEY_DC, Extended(83)},
    {"F1", KEY_CODE_YES, KEY_F(1), Extended(59)},
    {"F5", KEY_CODE_YES, KEY_F(5), Extended(63)},
    {"F10", KEY_CODE_YES, KEY_F(10), Extended(68)},
    {"F11", KEY_CODE_YES, KEY_F(11), Extended(133)},
    {"F12", KEY_CODE_YES, KEY_F(12), Extended(134)},
    {"backspace key", KEY_CODE_YES, KEY_BACKSPACE, Char(8)},
    {"keypad enter", KEY_CODE_YES, KEY_ENTER, Char(13)},
    {"resize", KEY_CODE_YES, KEY_RESIZE, std::nullopt},
    {"mouse", KEY_CODE_YES, KEY_MOUSE, std::nullopt},
    {"F13", KEY_CODE_YES, KEY_F(13), std::nullopt},
    {"DEL byte", OK, 0x7F, Char(8)},
    {"Ctrl-H", OK, 0x08, Char(8)},
    {"carriage return", OK, '\r', Char(13)},
    {"line feed", OK, '\n', Char(13)},
    {"Ctrl-C", OK, 3, KeyEvent{Kind::Break, 0}},
    {"NUL", OK, 0, std::nullopt},
    {"tab", OK, '\t', Char(9)},
    {"escape", OK, 27, Char(27)},
    {"Ctrl-A", OK, 1, Char(1)},
    {"letter", OK, 'j', Char('j')},
    {"blank", OK, ' ', Char(' ')},
    {"tilde", OK, '~', Char('~')},
    {"a umlaut", OK, 0xE4, Char(0x84)},
    {"A umlaut", OK, 0xC4, Char(0x8E)},
    {"sharp s", OK, 0xDF, Char(0xE1)},
    {"u umlaut", OK, 0xFC, Char(0x81)},
    {"double corner", OK, 0x2554, Char(0xC9)},
    {"euro sign", OK, 0x20AC, std::nullopt},
    {"smiley glyph is no Ctrl-A", OK, 0x263A, std::nullopt},
    {"house glyph is no backspace", OK, 0x2302, std::nullopt},
    {"error", ERR, 'a', std::nullopt},
};

TEST(CursesKeys, MapsToPcKeys) {
  for (const Case& c : Cases) {
    std::optional<KeyEvent> key = MapCursesKey(c.status, c.value);
    ASSERT_EQ(key.has_value(), c.expected.has_value()) << c.name;
    if (key) {
      EXPECT_EQ(static_cast<int>(key->kind), static_cast<int>(c.expected->kind)) << c.name;
      EXPECT_EQ(key->code, c.expected->code) << c.name;
    }
  }
}

}  // namespace
