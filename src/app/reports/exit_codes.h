#pragma once

#include <array>
#include <cstdio>
#include <string_view>

#include "console/console.h"
#include "console/translatable.h"

// Every way the program ends. The table is what --help prints (translated) and what the
// README and the manual page show.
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
     Translatable(
         "pelu.ID written, or ABBRUCH kept it; --check: sound; --print, --help, --version")},
    {WriteError, false,
     Translatable("writing failed: \"DOS-Fehler #n beim Schreiben aufgetreten!\"; no DOS number "
                  "where --directory cannot be opened; or standard output failed")},
    {NoTerminal, false,
     Translatable(
         "no terminal; or TERM unset, dumb or unknown, and standard input not the terminal")},
    {Damaged, false, Translatable("the program file is damaged: its checksum does not match")},
    {BadInput, false,
     Translatable(
         "--from input, or pelu.ID for --check, --print, --edit: not valid or unreadable")},
    {FileExists, false, Translatable("--from: pelu.ID exists and --overwrite was not given")},
    {Usage, false,
     Translatable(
         "usage: an unknown option, a missing value, or options that exclude one another")},
    {Break, false,
     Translatable("Ctrl-C in the form or the line mode, or the end of the terminal's input")},
    {SignalBase, true, Translatable("ended by signal n (SIGTERM 143, SIGHUP 129, SIGQUIT 131)")},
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
