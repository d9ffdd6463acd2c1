#pragma once

// The line mode's dialogue as the tests walk it: what the program writes, then what is
// typed, step by step, in a pseudo-terminal or in a multiplexer's pane.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/mux_session.h"
#include "e2e/harness/pty_session.h"

namespace e2e {

struct LineStep {
  std::string awaited;  // what the program writes next, CR LF between lines
  std::string typed;    // what the terminal sends then, Enter as CR
};

// Each step's text after the last one's, in the raw output.
::testing::AssertionResult PlayLineSteps(PtySession& s, const std::vector<LineStep>& steps);
// Each step's text at the end of the pane, blanks at the ends of its rows left out.
::testing::AssertionResult PlayLineSteps(MuxSession& s, const std::vector<LineStep>& steps);

// Nothing but text: no ESC, no control character but CR, LF and BEL, no C1 control (as
// UTF-8 or as a byte).
::testing::AssertionResult OnlyText(std::string_view output, bool utf8);

// The dialogue up to the confirmation: a lower-case umlaut raised and echoed, an é
// refused and the line asked again, 33 characters refused, NEIN once with a line kept,
// one typed anew and one emptied by blanks, and JA. UTF-8 typed and shown.
const std::vector<LineStep>& RuleWalk();
// What RuleWalk stores.
const std::string& RuleWalkFile();

// The first question, for a walk that starts elsewhere.
inline constexpr std::string_view FirstQuestion = "1. Zeile: ";

}  // namespace e2e
