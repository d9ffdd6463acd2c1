#pragma once

// What the user has after an end or a stop, and what the program needs while it runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "e2e/harness/pty_session.h"

namespace e2e {

// The normal screen, the cursor shown, the tty modes as before the start.
::testing::AssertionResult GivenBack(const PtySession& s);
// Echo and line editing off: the program has the terminal.
::testing::AssertionResult Taken(const PtySession& s);
// The row holds exactly this text, in the terminal's own colours and no attribute.
::testing::AssertionResult PlainRow(const PtySession& s, int row, const std::string& text);
// Every row from this one down is blank in the terminal's own colours.
::testing::AssertionResult BlankFrom(const PtySession& s, int row);

// Names of the working directory that the program may have made: the file and any
// temporary file beside it.
std::set<std::string> IdFiles(const std::filesystem::path& dir);

}  // namespace e2e
