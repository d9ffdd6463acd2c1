#include "app/reports/messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/reports/locale_charset.h"
#include "app/reports/text_output.h"

namespace messages {

namespace {

bool umlauts = false;

struct Transliteration {
  std::string_view utf8;
  std::string_view ascii;
};

constexpr Transliteration Transliterations[] = {
    {"\xC3\xA4", "ae"}, {"\xC3\xB6", "oe"}, {"\xC3\xBC", "ue"}, {"\xC3\x84", "Ae"},
    {"\xC3\x96", "Oe"}, {"\xC3\x9C", "Ue"}, {"\xC3\x9F", "ss"},
};

}  // namespace

void ChooseScript() { umlauts = locale_charset::TakesUtf8(); }

bool Umlauts() { return umlauts; }

Text InScript(const char* ownText) {
  Text text{};
  std::string_view rest(ownText);
  std::size_t at = 0;
  auto put = [&](std::string_view part) {
    std::size_t fits = std::min(part.size(), text.size() - 1 - at);
    std::memcpy(text.data() + at, part.data(), fits);
    at += fits;
  };
  while (!rest.empty()) {
    const Transliteration* found = nullptr;
    if (!umlauts) {
      for (const Transliteration& t : Transliterations) {
        if (rest.substr(0, t.utf8.size()) == t.utf8) {
          found = &t;
        }
      }
    }
    if (found != nullptr) {
      put(found->ascii);
      rest.remove_prefix(found->utf8.size());
    } else {
      put(rest.substr(0, 1));
      rest.remove_prefix(1);
    }
  }
  return text;
}

namespace {

// The line from a format in the chosen script, in one piece, so that a log shows it whole.
void WriteLine(const char* format, va_list arguments) {
  const Text own = InScript(format);
  constexpr std::string_view Prefix = "pelu-id: ";
  char line[Prefix.size() + LineLengthMax + 1];
  std::memcpy(line, Prefix.data(), Prefix.size());
  const std::size_t room = sizeof line - Prefix.size() - 1;  // the line end's place
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // Not the fortified inline: clang gives that one a landing pad that links the C++
  // runtime into the program. The size given is the buffer's own. The analyzer loses the
  // caller's va_start across the call.
  const int length = __builtin_vsnprintf(line + Prefix.size(), room + 1, own.data(),  // NOLINT
                                         arguments);
#pragma GCC diagnostic pop
  if (length < 0) {
    return;
  }
  std::size_t end = Prefix.size() + std::min(static_cast<std::size_t>(length), room);
  line[end++] = '\n';
  text_output::Write(stderr, line, end);
}

}  // namespace

void Report(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteLine(format, arguments);
  va_end(arguments);
}

}  // namespace messages
