#include "app/reports/messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/id_file/dos_errors.h"
#include "app/id_file/file_calls.h"
#include "app/reports/catalog.h"
#include "app/reports/locale_charset.h"
#include "app/reports/quoted_name.h"
#include "app/reports/text_output.h"

namespace messages {

namespace {

bool umlauts = false;
bool german = false;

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

namespace {

// "de_AT.UTF-8", "de@euro", "de" are German: the language is what comes before the
// territory, the codeset and the modifier.
std::string_view LanguageOf(std::string_view name) {
  return name.substr(0, name.find_first_of("_.@"));
}

}  // namespace

bool ChoosesGerman(const char* messagesLocale, const char* languages) {
  if (messagesLocale == nullptr) {
    return false;
  }
  const std::string_view locale(messagesLocale);
  // As in GNU gettext, LANGUAGE counts only where the locale is not C.
  if (locale == "C" || locale == "POSIX") {
    return false;
  }
  std::string_view rest(languages != nullptr ? languages : "");
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view language = LanguageOf(rest.substr(0, colon));
    if (language == "de") {
      return true;
    }
    // English is the text as written; other languages have no text and are passed over.
    if (language == "en" || language == "C") {
      return false;
    }
    rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
  }
  return LanguageOf(locale) == "de";
}

void ChooseLanguage(bool germanAsked) { german = germanAsked; }

const char* Translated(const char* english) {
  const char* text = german ? catalog::German(english) : nullptr;
  return text != nullptr ? text : english;
}

namespace {

// Hands the text to put in pieces, each umlaut as its stand-in where the script has none.
template <typename Put>
void PutInScript(std::string_view rest, Put put) {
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
}

}  // namespace

Text InScript(std::string_view ownText) {
  Text text{};
  std::size_t at = 0;
  PutInScript(ownText, [&](std::string_view part) {
    std::size_t fits = std::min(part.size(), text.size() - 1 - at);
    std::memcpy(text.data() + at, part.data(), fits);
    at += fits;
  });
  return text;
}

// In pieces that end before a byte that begins a character, so that a console that takes
// the text wide gets whole characters.
void WriteInScript(std::FILE* out, std::string_view ownText) {
  constexpr std::size_t ChunkLength = 512;
  constexpr std::size_t ContinuationsMax = 3;
  char chunk[ChunkLength];
  std::size_t used = 0;
  PutInScript(ownText, [&](std::string_view part) {
    const bool begins = (static_cast<unsigned char>(part.front()) & 0xC0U) != 0x80U;
    if (begins && used + part.size() > ChunkLength - ContinuationsMax) {
      text_output::Write(out, chunk, used);
      used = 0;
    }
    std::memcpy(chunk + used, part.data(), part.size());
    used += part.size();
  });
  text_output::Write(out, chunk, used);
}

namespace {

// The line in one piece, so that a log shows it whole.
void WriteLine(const char* body, std::size_t length) {
  constexpr std::string_view Prefix = "pelu-id: ";
  char line[Prefix.size() + LineLengthMax + 1];
  std::memcpy(line, Prefix.data(), Prefix.size());
  const std::size_t fits = std::min(length, static_cast<std::size_t>(LineLengthMax));
  std::memcpy(line + Prefix.size(), body, fits);
  std::size_t end = Prefix.size() + fits;
  line[end++] = '\n';
  text_output::Write(stderr, line, end);
}

void WriteFormatted(const char* format, va_list arguments) {
  const Text own = InScript(format);
  char body[LineLengthMax + 1];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // Not the fortified inline: clang gives that one a landing pad that links the C++
  // runtime into the program. The size given is the buffer's own. The analyzer loses the
  // caller's va_start across the call.
  const int length = __builtin_vsnprintf(body, sizeof body, own.data(), arguments);  // NOLINT
#pragma GCC diagnostic pop
  if (length >= 0) {
    WriteLine(body, std::min(static_cast<std::size_t>(length), sizeof body - 1));
  }
}

}  // namespace

void Report(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteFormatted(Translated(format), arguments);
  va_end(arguments);
}

void ReportText(std::string_view text) {
  const Text own = InScript(text);
  WriteLine(own.data(), std::strlen(own.data()));
}

void ReportWriteError(std::int16_t dosError) {
  const ByteString report = WriteErrorReport(dosError);
  ReportText(
      {reinterpret_cast<const char*>(report.Data()), static_cast<std::size_t>(report.Length())});
  // The file that made the run give way, named.
  if (const char* held = file_calls::HeldFileName(); held != nullptr) {
    Report("%s is held open by another program", Quoted(held).text.data());
  }
}

}  // namespace messages
