#include <curses.h>

#include "console/cp437.h"
#include "console/curses_terminal.h"

namespace console {
namespace {

constexpr unsigned Nul = 0;
constexpr unsigned CtrlC = 3;
constexpr unsigned CtrlH = 8;
constexpr unsigned LineFeed = 10;
constexpr unsigned CarriageReturn = 13;
constexpr unsigned Delete = 0x7F;

struct ScanKey {
  int key;
  std::uint8_t scan;
};

constexpr ScanKey ScanKeys[] = {
    {KEY_UP, 72},     {KEY_DOWN, 80},   {KEY_LEFT, 75},  {KEY_RIGHT, 77}, {KEY_HOME, 71},
    {KEY_END, 79},    {KEY_PPAGE, 73},  {KEY_NPAGE, 81}, {KEY_IC, 82},    {KEY_DC, 83},
    {KEY_F(1), 59},   {KEY_F(2), 60},   {KEY_F(3), 61},  {KEY_F(4), 62},  {KEY_F(5), 63},
    {KEY_F(6), 64},   {KEY_F(7), 65},   {KEY_F(8), 66},  {KEY_F(9), 67},  {KEY_F(10), 68},
    {KEY_F(11), 133}, {KEY_F(12), 134},
};

KeyEvent Character(std::uint8_t code) { return KeyEvent{KeyEvent::Kind::Character, code}; }

std::optional<KeyEvent> MapFunctionKey(unsigned value) {
  for (ScanKey key : ScanKeys) {
    if (static_cast<unsigned>(key.key) == value) {
      return KeyEvent{KeyEvent::Kind::Extended, key.scan};
    }
  }
  if (value == KEY_BACKSPACE) {
    return Character(CtrlH);
  }
  if (value == KEY_ENTER) {
    return Character(CarriageReturn);
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyEvent> MapCursesKey(int status, unsigned value) {
  if (status == KEY_CODE_YES) {
    return MapFunctionKey(value);
  }
  if (status != OK) {
    return std::nullopt;
  }
  switch (value) {
    case Nul:
      return std::nullopt;
    case CtrlC:
      return KeyEvent{KeyEvent::Kind::Break, 0};
    case Delete:
    case CtrlH:
      return Character(CtrlH);
    case LineFeed:
    case CarriageReturn:
      return Character(CarriageReturn);
    default:
      break;
  }
  if (value < 0x20) {
    return Character(static_cast<std::uint8_t>(value));
  }
  std::optional<std::uint8_t> ch = Cp437FromUnicode(static_cast<char32_t>(value));
  if (!ch || *ch < 0x20 || *ch == Delete) {
    return std::nullopt;  // typed glyphs of control bytes would act as those keys
  }
  return Character(*ch);
}

}  // namespace console

namespace console {
namespace {

struct KeySequence {
  const char* bytes;
  int key;
};

// What common terminals send for the cursor and editing keys, in both the cursor-key
// modes. A TERM that names another terminal than the one in use (xterm inside tmux, an
// SSH session from a console) often lacks some of these; unrecognised, their bytes would
// arrive as typed characters ("[1~" for Home).
constexpr KeySequence CommonSequences[] = {
    {"\033[A", KEY_UP},      {"\033[B", KEY_DOWN},    {"\033[C", KEY_RIGHT},
    {"\033[D", KEY_LEFT},    {"\033OA", KEY_UP},      {"\033OB", KEY_DOWN},
    {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},    {"\033[H", KEY_HOME},
    {"\033[F", KEY_END},     {"\033OH", KEY_HOME},    {"\033OF", KEY_END},
    {"\033[1~", KEY_HOME},   {"\033[4~", KEY_END},    {"\033[7~", KEY_HOME},
    {"\033[8~", KEY_END},    {"\033[2~", KEY_IC},     {"\033[3~", KEY_DC},
    {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},  {"\033OP", KEY_F(1)},
    {"\033OQ", KEY_F(2)},    {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)},  {"\033[12~", KEY_F(2)},  {"\033[13~", KEY_F(3)},
    {"\033[14~", KEY_F(4)},  {"\033[15~", KEY_F(5)},  {"\033[17~", KEY_F(6)},
    {"\033[18~", KEY_F(7)},  {"\033[19~", KEY_F(8)},  {"\033[20~", KEY_F(9)},
    {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
};

}  // namespace

void DefineCommonKeySequences() {
  for (const KeySequence& sequence : CommonSequences) {
    // The terminal's own description wins where it says something else.
    if (key_defined(sequence.bytes) == 0) {
      define_key(sequence.bytes, sequence.key);
    }
  }
}

}  // namespace console
