#pragma once

// The ID form's key waits as the tests meet them, and the steps between them.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "support/id_form_cases.h"
#include "support/id_form_screen.h"
#include "support/id_lines.h"

namespace e2e {

using ::Line;
using ::OldContent;

// The key waits of a run, in order.
enum class KeyWait { ColorQuestion, Line1, Line2, Line3, Line4, Confirmation, OverwriteQuestion };
const char* Name(KeyWait wait);  // "ColorQuestion", "Line1" ...: fit for test names
inline std::ostream& operator<<(std::ostream& out, KeyWait wait) { return out << Name(wait); }

// The arguments that reach the wait: the colour question only comes without INSTALL.
std::vector<std::string> ArgumentsFor(KeyWait wait);

// Each wait holds once the last thing drawn is there: the cursor, or the box's buttons.
::testing::AssertionResult WaitForColorQuestion(PtySession& s,
                                                std::chrono::milliseconds timeout = DefaultTimeout);
::testing::AssertionResult WaitForEditor(PtySession& s, int line,
                                         std::chrono::milliseconds timeout = DefaultTimeout);
::testing::AssertionResult WaitForConfirmation(PtySession& s,
                                               std::chrono::milliseconds timeout = DefaultTimeout);
::testing::AssertionResult WaitForOverwriteQuestion(
    PtySession& s, std::chrono::milliseconds timeout = DefaultTimeout);
// The overwrite question complete on the screen now.
bool OverwriteQuestionShown(const PtySession& s);

// The lines typed, each with Enter, up to the confirmation box.
void EnterLines(PtySession& s, const std::vector<std::string>& lines);

// Every line kept as it stands, each with Enter once its editor waits, up to the
// confirmation box.
void KeepLines(PtySession& s, std::chrono::milliseconds timeout = DefaultTimeout);
// A scenario played from line 1's editor up to the end of its last answer: each round's
// lines, NEIN after every round but the last and JA after that, then the overwrite
// question answered as it says, with id untouched while it asks.
void PlayFormScenario(PtySession& s, const FormScenario& scenario, const std::filesystem::path& id);
// The walk of a scenario on every platform, in two steps: the file it finds, written before
// the program starts, where it has one; then from line 1's editor to the program's end
// (its own, not the terminal's), exit code 0 and the stored bytes the only file there.
void WriteFileBefore(const FormScenario& scenario, const std::filesystem::path& id);
void StoreByScenario(PtySession& s, const FormScenario& scenario, const std::filesystem::path& id,
                     std::chrono::milliseconds startTimeout = DefaultTimeout);
// JA at the confirmation box and, where the file was there before, Schreiben at the
// overwrite question; then the program's end, waited for.
void WriteAndWaitForExit(PtySession& s, bool fileBefore,
                         std::chrono::milliseconds timeout = DefaultTimeout);
// The end of a run whose write failed: exit code 1, the terminal given back, and the
// report with this number.
void ExpectReport(PtySession& s, int number);

// Reaches the wait from the start of the program, typing a little into every line on the
// way so that each wait has something to lose.
void GoTo(PtySession& s, KeyWait wait);

// The form of the scheme with the editor of line 1 waiting, every cell's text and colours
// and the cursor. Where a terminal's default colours may stand for light grey on black,
// they are taken as that.
enum class DefaultColors { AreNone, AreLightGreyOnBlack };
void ExpectFirstEditorScreen(const PtySession& s, const FormScheme& scheme,
                             DefaultColors defaults = DefaultColors::AreNone);

// Every cell as text, the colours and the reversed cells, mouse reports, and the cursor
// where it shows.
std::string Snapshot(const PtySession& s);
// "cursor at (x, y)" or "cursor hidden".
std::string CursorText(const PtySession& s);

// A piece of a box's frame where the terminal cannot take UTF-8: its line-drawing set
// (which libvterm shows as the Unicode piece) or the ASCII stand-in.
struct FramePiece {
  int x, y;
  char32_t line;
  char32_t ascii;
};
::testing::AssertionResult ShowsFramePiece(const PtySession& s, const FramePiece& piece);

}  // namespace e2e
