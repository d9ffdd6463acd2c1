#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

// The program's own reports on standard error, one line each, every one beginning with
// "pelu-id: ". They are written in English and given in the user's language: German from
// the catalog (po/de.po) where the messages locale asks for it. German is written with its
// umlauts; where the locale takes no UTF-8 they become ae, oe, ue, ss. Standard error may
// be a log, so only the locale decides. The fixed German texts are never translated.
namespace messages {

// From LC_CTYPE as the program set it; before the first report.
void ChooseScript();

// Whether a messages locale (setlocale's name for LC_MESSAGES) and LANGUAGE, read as GNU
// gettext reads them, ask for German: LANGUAGE's first entry of a language there is a
// text for (en, de) decides, unless the locale is C; else the locale's own language.
[[nodiscard]] bool ChoosesGerman(const char* messagesLocale, const char* languages);
// Before the first report.
void ChooseLanguage(bool german);

// The program's own English text in the chosen language; the English where the catalog
// has none.
const char* Translated(const char* english);

inline constexpr int LineLengthMax = 512;
using Text = std::array<char, LineLengthMax>;

// The program's own text in the chosen script.
Text InScript(std::string_view ownText);
// The same, written to out whole, however long.
void WriteInScript(std::FILE* out, std::string_view ownText);

// The format is the program's own English text, translated; the arguments go in as they
// are (file names, the system's error texts).
void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A text as it is, in the chosen script: a fixed German one, or one translated already.
void ReportText(std::string_view text);
// "DOS-Fehler #n beim Schreiben aufgetreten!", the fixed report of a failed write.
void ReportWriteError(std::int16_t dosError);

// Standard error is the terminal the form is drawn on (the controlling terminal; on
// Windows the console), which shows the form's own end report already.
[[nodiscard]] bool StandardErrorIsTheTerminal();

}  // namespace messages
