#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "support/id_lines.h"

// Whole runs of the form, from line 1 to the end, that the unit tests play through the
// scripted terminal and the end-to-end tests through the real program. Every one ends
// with exit code 0, pelu.ID alone in the directory and nothing printed.
struct FormScenario {
  const char* name;
  // Each round's four lines as typed, each followed by Enter; NEIN ends every round but
  // the last, JA the last.
  std::vector<std::array<std::u32string, 4>> rounds;
  // After NEIN, line 1 shows these 32 cells.
  std::string line1AfterNein;
  // OldContent is there before the run, so the overwrite question comes.
  bool fileBefore;
  // At the question: Schreiben, or ABBRUCH.
  bool overwrite;
  std::string stored;
};

inline std::ostream& operator<<(std::ostream& out, const FormScenario& scenario) {
  return out << scenario.name;
}

inline const std::vector<FormScenario>& FormScenarios() {
  static const std::vector<FormScenario> scenarios = {
      {"TypedLinesAreStoredFilledInUpperCase",
       {{U"abc def", U"\u00E4\u00F6\u00FC\u00DF {|}~-1", U"0123456789abcdefghijklmnopqrstuv", U""}},
       "",
       false,
       false,
       Line("ABC DEF") + Line("\x8E\x99\x9A\xE1 {|}~-1") +
           Line("0123456789ABCDEFGHIJKLMNOPQRSTUV") + Line("")},
      {"NeinThenEnterThroughTheLinesStoresTheSameBytes",
       {{U"abc", U"", U"x y", U"1234"}, {U"", U"", U"", U""}},
       "ABC" + std::string(29, ' '),
       false,
       false,
       Line("ABC") + Line("") + Line("X Y") + Line("1234")},
      {"NeinThenACharacterReplacesThe32ndCharacter",
       {{U"abc", U"", U"", U""}, {U"x", U"", U"", U""}},
       "ABC" + std::string(29, ' '),
       false,
       false,
       "ABC" + std::string(28, ' ') + "X\r\n" + Line("") + Line("") + Line("")},
      {"SchreibenReplacesTheExistingFile",
       {{U"neu", U"", U"", U""}},
       "",
       true,
       true,
       Line("NEU") + Line("") + Line("") + Line("")},
      {"AbbruchKeepsTheExistingFile", {{U"neu", U"", U"", U""}}, "", true, false, OldContent},
  };
  return scenarios;
}
