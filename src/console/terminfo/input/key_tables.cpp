#include "console/terminfo/input/key_tables.h"

#include <cstddef>

#include "console/control_chars.h"
#include "console/pc_keys.h"

namespace console {
namespace {

using namespace pc_key;  // NOLINT(google-build-using-namespace)

template <typename Code>
struct Entry {
  Code code;
  KeyEvent key;
};

// Letter finals, after CSI and after SS3; rxvt sends a-d for Shift (CSI) or Ctrl (SS3)
// with the cursor keys.
constexpr Entry<std::uint8_t> Letters[] = {
    {'A', Up}, {'B', Down}, {'C', Right}, {'D', Left}, {'H', Home}, {'F', End},   {'P', F1},
    {'Q', F2}, {'R', F3},   {'S', F4},    {'a', Up},   {'b', Down}, {'c', Right}, {'d', Left},
};

// The keypad in application mode, after SS3.
constexpr Entry<std::uint8_t> Keypad[] = {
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

template <typename Code, std::size_t N>
std::optional<KeyEvent> Find(const Entry<Code> (&table)[N], Code code) {
  for (const Entry<Code>& entry : table) {
    if (entry.code == code) {
      return entry.key;
    }
  }
  return std::nullopt;
}

// A key's parameters: none, one number, or a number and the modifier. Anything else (a
// private marker, an intermediate, sub-parameters, a third number) is no key's.
struct Parameters {
  int count = 0;
  int first = 0;  // 0 when left out
};

constexpr int MaxNumber = 9999;

std::optional<Parameters> ParseParameters(std::span<const std::uint8_t> body) {
  Parameters parameters;
  if (body.empty()) {
    return parameters;
  }
  parameters.count = 1;
  for (std::uint8_t byte : body) {
    if (byte == ';') {
      if (++parameters.count > 2) {
        return std::nullopt;
      }
    } else if (byte >= '0' && byte <= '9') {
      if (parameters.count == 1) {
        parameters.first = parameters.first * 10 + (byte - '0');
        if (parameters.first > MaxNumber) {
          return std::nullopt;
        }
      }
    } else {
      return std::nullopt;
    }
  }
  return parameters;
}

// A letter key comes plain, with the modifier alone (older xterms) or as 1;modifier.
// This keeps a cursor position report (row;column R) from passing for F3.
bool LetterParameters(const Parameters& parameters) {
  return parameters.count < 2 || parameters.first <= 1;
}

}  // namespace

std::optional<KeyEvent> CsiKey(std::span<const std::uint8_t> body, std::uint8_t final) {
  std::optional<Parameters> parameters = ParseParameters(body);
  if (!parameters) {
    return std::nullopt;
  }
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    if (parameters->count == 0) {
      return std::nullopt;
    }
    return Find(Numbered, parameters->first);
  }
  if (!LetterParameters(*parameters)) {
    return std::nullopt;
  }
  return Find(Letters, final);
}

std::optional<KeyEvent> Ss3Key(std::span<const std::uint8_t> body, std::uint8_t final) {
  std::optional<Parameters> parameters = ParseParameters(body);
  if (!parameters || !LetterParameters(*parameters)) {
    return std::nullopt;
  }
  if (std::optional<KeyEvent> key = Find(Letters, final)) {
    return key;
  }
  return Find(Keypad, final);
}

std::optional<KeyEvent> LinuxFunctionKey(std::uint8_t letter) {
  constexpr KeyEvent Keys[] = {F1, F2, F3, F4, F5};
  if (letter < 'A' || letter > 'E') {
    return std::nullopt;
  }
  return Keys[letter - 'A'];
}

}  // namespace console
