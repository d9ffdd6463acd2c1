#pragma once

#include <array>

// The program's own reports on standard error, one line each, every one beginning with
// "pelu-id: ". The texts are written with their umlauts; where the locale takes no UTF-8
// they become ae, oe, ue, ss. Standard error may be a log, so only the locale decides.
namespace messages {

// From LC_CTYPE as the program set it; before the first report.
void ChooseScript();

inline constexpr int LineLengthMax = 512;
using Text = std::array<char, LineLengthMax>;

// The program's own text in the chosen script.
Text InScript(const char* ownText);

// The format is the program's own text; the arguments go in as they are (file names).
void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace messages
