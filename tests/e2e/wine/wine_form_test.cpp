// pelu-id.exe under wine: the same walks as the Linux program's, through wine's console
// in a pseudo-terminal read by libvterm. Wine's console is not Windows' own, but it
// takes the same calls.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/reports/exit_codes.h"
#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/plain_run.h"
#include "e2e/harness/pty_session.h"
#include "e2e/wine/wine_run.h"
#include "e2e/wine/wine_test.h"
#include "support/color_answers.h"
#include "support/id_form_cases.h"
#include "support/id_form_screen.h"
#include "support/id_lines.h"
#include "support/temp_dir.h"

namespace {

using e2e::Key;
using e2e::KeyWait;
using e2e::PtySession;
using namespace std::chrono_literals;

// A cold start of wine takes a few seconds on a busy machine.
constexpr std::chrono::milliseconds StartTimeout = 30s;

class WineE2e : public WineTest {
 protected:
  [[nodiscard]] std::filesystem::path IdPath() const { return WorkDir() / "pelu.ID"; }
  PtySession& StartWine(std::vector<std::string> arguments) {
    return Start(e2e::wine::Options(Options(std::move(arguments))));
  }
  // The program's exit, not the terminal's end: wine's helpers hold that open longer.
  static void ExpectEndedWith(PtySession& session, int code) {
    ASSERT_TRUE(session.WaitForChildExit());
    EXPECT_TRUE(session.Exit().exited) << "signal " << session.Exit().signal;
    EXPECT_EQ(session.Exit().code, code);
  }
};

// The form opens the console itself (CONIN$, CONOUT$): standard input that is no console
// input at all, the console's screen buffer here (CONOUT$), still gets the form, which
// stores the lines as ever. cmd opens it, from a script, which quotes any folder's name as
// cmd reads it.
TEST_F(WineE2e, StandardInputThatIsNoConsoleInputStillGetsTheForm) {
  TempDir scriptDir;
  const std::filesystem::path status = scriptDir.path() / "status";
  const std::filesystem::path script = scriptDir.path() / "screen-input.cmd";
  std::ofstream(script) << "@\"" << e2e::wine::WindowsName(PELU_WINDOWS_BINARY)
                        << "\" --status-fd 2 INSTALL <CONOUT$ 2>\""
                        << e2e::wine::WindowsName(status) << "\"\r\n@exit /b %ERRORLEVEL%\r\n";
  PtySession& session =
      Start(e2e::wine::Options("cmd", Options({"/c", e2e::wine::WindowsName(script)})));
  ASSERT_TRUE(e2e::WaitForEditor(session, 1, StartTimeout));
  e2e::EnterLines(session, {"a", "b", "c", "d"});
  ASSERT_TRUE(e2e::WaitForConfirmation(session));
  session.Type("\r");
  ExpectEndedWith(session, exit_code::Done);
  EXPECT_EQ(FileBytes(status), "written\n");
  EXPECT_EQ(FileBytes(IdPath()), Line("A") + Line("B") + Line("C") + Line("D"));
}

class WineColorQuestion : public WineE2e, public ::testing::WithParamInterface<ColorAnswer> {};

TEST_P(WineColorQuestion, TheAnswerChoosesTheFormsColors) {
  PtySession& session = StartWine({});
  ASSERT_TRUE(e2e::WaitForColorQuestion(session, StartTimeout));
  // Sixteen colours in the box, each in its own.
  std::set<int> colors;
  for (int x = 24; x < 56; x += 2) {
    colors.insert(session.Cell(x, 13).fg);
  }
  EXPECT_EQ(colors.size(), 16U) << session.ColorDump();
  session.Type(GetParam().key);
  ASSERT_TRUE(e2e::WaitForEditor(session, 1));
  // Wine's console sends light grey on black as the terminal's default colours.
  e2e::ExpectFirstEditorScreen(session, GetParam().color ? ColorForm : MonoForm,
                               e2e::DefaultColors::AreLightGreyOnBlack);
}

INSTANTIATE_TEST_SUITE_P(Answers, WineColorQuestion, ColorAnswers(), ColorAnswerName);

class WineFormScenario : public WineE2e, public ::testing::WithParamInterface<FormScenario> {};

// Typing with umlauts and AltGr characters, NEIN then JA, the overwrite question with
// both answers, and the file's 136 bytes.
TEST_P(WineFormScenario, StoresTheLinesAsOnLinux) {
  e2e::WriteFileBefore(GetParam(), IdPath());
  PtySession& session = StartWine({"INSTALL"});
  ASSERT_NO_FATAL_FAILURE(e2e::StoreByScenario(session, GetParam(), IdPath(), StartTimeout));
}

INSTANTIATE_TEST_SUITE_P(Runs, WineFormScenario, ::testing::ValuesIn(FormScenarios()),
                         [](const ::testing::TestParamInfo<FormScenario>& info) {
                           return std::string(info.param.name);
                         });

struct EditStep {
  std::vector<Key> keys;
  const char* typed;  // after the keys
  const char* line;   // what line 1 then shows
  int cursorColumn;   // where the cursor then stands
};

// Every key the line editor knows, as wine's console turns the terminal's sequences into
// key events. Each step waits for its effect: wine's console loses keys now and then
// when a character and a sequence arrive in one read.
const EditStep EditSteps[] = {
    {{}, "ABCDEF", "ABCDEF", 36},
    {{Key::Left, Key::Left}, "", "ABCDEF", 34},
    {{}, "Q", "ABCDQF", 35},  // overwrites
    {{Key::Backspace}, "", "ABCDF", 34},
    {{Key::Insert}, "XY", "ABCDXYF", 36},  // inserts
    {{Key::Home, Key::Delete}, "", "BCDXYF", 30},
    {{Key::Right}, "Z", "BZCDXYF", 32},
    {{Key::End}, "9", "BZCDXYF9", 38},
    {{Key::Up, Key::F5}, "", "BZCDXYF9", 38},  // no keys of the editor's
};

TEST_F(WineE2e, EveryEditingKeyEditsTheLine) {
  PtySession& session = StartWine({"INSTALL"});
  ASSERT_TRUE(e2e::WaitForEditor(session, 1, StartTimeout));
  for (const EditStep& step : EditSteps) {
    for (Key key : step.keys) {
      session.Press(key);
    }
    session.Type(step.typed);
    const std::string line = std::string(step.line) + std::string(32 - std::strlen(step.line), ' ');
    ASSERT_TRUE(session.WaitFor(
        [&] {
          return session.Text(30, 18, 32) == line && session.CursorColumn() == step.cursorColumn;
        },
        std::string("line 1 as ") + step.line));
  }
  ASSERT_NO_FATAL_FAILURE(e2e::KeepLines(session));
  session.Press(Key::Enter);  // JA
  ExpectEndedWith(session, 0);
  EXPECT_EQ(FileBytes(IdPath()), Line("BZCDXYF9") + Line("") + Line("") + Line(""));
}

class WineBreak : public WineE2e, public ::testing::WithParamInterface<KeyWait> {};

// Ctrl-C reaches the program as the console's control event.
TEST_P(WineBreak, CtrlCEndsWith255AndWritesNothing) {
  PtySession& session = StartWine(e2e::ArgumentsFor(GetParam()));
  ASSERT_NO_FATAL_FAILURE(e2e::GoTo(session, GetParam(), StartTimeout));
  session.CtrlC();
  ExpectEndedWith(session, 255);
  EXPECT_TRUE(DirectoryEntries(WorkDir()).empty());
}

INSTANTIATE_TEST_SUITE_P(Waits, WineBreak,
                         ::testing::Values(KeyWait::ColorQuestion, KeyWait::Line2,
                                           KeyWait::Confirmation),
                         [](const ::testing::TestParamInfo<KeyWait>& info) {
                           return std::string(e2e::Name(info.param));
                         });

// The end of the session as Windows delivers it: the window closed, a logoff, a shutdown,
// and Ctrl-Break, each sent by tests/e2e/wine/control_event.c as a thread of the program's
// at CtrlRoutine, which runs its control handlers (wine sends none of these itself: a hung
// up terminal or SIGHUP kills the wine process by the signal, an ended console host ends
// it with 0). The status line goes to standard error, a file here.
struct ControlCase {
  const char* name;
  unsigned event;
  KeyWait wait;
  int exitCode;
  const char* status;
};

const ControlCase ControlCases[] = {
    {"WindowClosedInALine", 2, KeyWait::Line2, 129, "signal 1\n"},
    {"LogoffAtTheColorTest", 5, KeyWait::ColorQuestion, 129, "signal 1\n"},
    {"ShutdownInTheBox", 6, KeyWait::Confirmation, 129, "signal 1\n"},
    {"CtrlBreakInALine", 1, KeyWait::Line2, 255, "cancelled\n"},
};

class WineControlEvent : public WineE2e, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(WineControlEvent, EndsAsOnLinuxAndWritesNothing) {
  const ControlCase& c = GetParam();
  // A copy of the program of this test's own, by whose file the sender finds the process.
  TempDir programDir;
  const std::filesystem::path program = programDir.path() / "pelu-id.exe";
  std::filesystem::copy_file(PELU_WINDOWS_BINARY, program);
  const std::filesystem::path status = programDir.path() / "status";
  std::vector<std::string> arguments = e2e::ArgumentsFor(c.wait);
  arguments.insert(arguments.begin(), {"--status-fd", "2"});
  e2e::SessionOptions options = e2e::wine::Options(program.string(), Options(arguments));
  options.arguments.insert(options.arguments.begin(),
                           {"-c", R"(exec "$0" "$@" 2>"$STATUS")", options.binary});
  options.binary = "/bin/sh";
  options.environment.push_back("STATUS=" + status.string());
  PtySession& session = Start(options);
  ASSERT_NO_FATAL_FAILURE(e2e::GoTo(session, c.wait, StartTimeout));
  e2e::SessionOptions send = Options({std::to_string(c.event), e2e::wine::WindowsName(program)});
  send.term.clear();
  const e2e::PlainRun sent =
      e2e::RunWithoutTerminal(e2e::wine::Options(PELU_WINDOWS_CONTROL_EVENT, send), StartTimeout,
                              e2e::ReadUntil::ChildEnds);
  ASSERT_EQ(sent.status.code, 0) << "the event was not sent";
  ExpectEndedWith(session, c.exitCode);
  EXPECT_EQ(FileBytes(status), c.status);
  EXPECT_TRUE(DirectoryEntries(WorkDir()).empty());
}

INSTANTIATE_TEST_SUITE_P(Events, WineControlEvent, ::testing::ValuesIn(ControlCases),
                         [](const ::testing::TestParamInfo<ControlCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
