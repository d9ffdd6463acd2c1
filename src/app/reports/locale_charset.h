#pragma once

// What the locale says about the program's own reports: their charset and language.
namespace locale_charset {

// The user's locale for the character type and, where the platform has them, the
// messages; before anything reads either.
void TakeUsersLocale();

// LC_CTYPE as the program set it names UTF-8 (on Windows: the console's output code
// page is UTF-8).
bool TakesUtf8();

// LC_MESSAGES as the program set it, with LANGUAGE, asks for German (on Windows: the
// user's interface language is German).
bool MessagesInGerman();

}  // namespace locale_charset
