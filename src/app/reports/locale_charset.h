#pragma once

// Whether the program's own reports may be written in UTF-8.
namespace locale_charset {

// LC_CTYPE as the program set it names UTF-8 (on Windows: the console's output code
// page is UTF-8).
bool TakesUtf8();

}  // namespace locale_charset
