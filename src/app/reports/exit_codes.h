#pragma once

#include <array>
#include <cstdio>
#include <string_view>

#include "console/console.h"

// Every way the program ends. The table is what --help prints and what the README and the
// manual page show.
namespace exit_code {

inline constexpr int Done = 0;
inline constexpr int WriteError = 1;
inline constexpr int NoTerminal = console::NoTerminalExitCode;
inline constexpr int Damaged = 3;
inline constexpr int BadInput = 4;
inline constexpr int FileExists = 5;
inline constexpr int Usage = 64;  // EX_USAGE
// The console ends with these itself, at Ctrl-C and at a signal.
inline constexpr int Break = console::BreakExitCode;
inline constexpr int SignalBase = console::SignalExitBase;

struct Row {
  int code;
  bool plusSignal;  // the code is SignalBase plus the signal's number n
  std::string_view meaning;
};

inline constexpr std::array<Row, 9> Table{{
    {Done, false,
     "pelu.ID written, or ABBRUCH kept it; --check: sound; --print, --help, --version"},
    {WriteError, false,
     "writing failed: \"DOS-Fehler #n beim Schreiben aufgetreten!\"; or standard output failed"},
    {NoTerminal, false, "no terminal, or one that cannot be driven (TERM unset or dumb)"},
    {Damaged, false, "the program file is damaged: its checksum does not match"},
    {BadInput, false,
     "--from input, or pelu.ID for --check, --print, --edit: not valid or unreadable"},
    {FileExists, false, "--from: pelu.ID exists and --overwrite was not given"},
    {Usage, false,
     "usage: an unknown option, a missing value, or options that exclude one another"},
    {Break, false, "Ctrl-C in the form, or the end of the terminal's input"},
    {SignalBase, true, "ended by signal n (SIGTERM 143, SIGHUP 129, SIGQUIT 131)"},
}};

// The code as the tables show it: "4", or "128 + n".
struct Label {
  std::array<char, 12> text;
  [[nodiscard]] std::string_view View() const { return text.data(); }
};
inline Label LabelOf(const Row& row) {
  Label label{};
  std::snprintf(label.text.data(), label.text.size(), row.plusSignal ? "%d + n" : "%d", row.code);
  return label;
}

}  // namespace exit_code
