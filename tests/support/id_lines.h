#pragma once

#include <string>

// One stored line of pelu.ID: the text padded to 32 bytes, then CR LF.
inline std::string Line(const std::string& text) {
  return text + std::string(32 - text.size(), ' ') + "\r\n";
}

// Some other program's file of that name, for the overwrite question.
inline const std::string OldContent = "OLD CONTENT, NOT OURS\r\n";

// Four lines for --from as an installer writes them (UTF-8 umlauts raised, CR LF and LF
// mixed, trailing blanks kept, no last line end), and the file they give.
inline const std::string GoodFromText =
    "abc def\r\n"
    "m\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F-1\n"
    "0123456789abcdefghijklmnopqrstuv\r\n"
    "x  ";
inline const std::string GoodFromBytes = Line("ABC DEF") + Line("M\x8E\x99\x9A\xE1-1") +
                                         Line("0123456789ABCDEFGHIJKLMNOPQRSTUV") + Line("X  ");
