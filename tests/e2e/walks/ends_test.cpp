// Every end, on terminals with and without an alternate screen: the screen cleared, the
// cursor at the top-left in normal rendition, then the report, if any, below which the
// shell goes on; nothing typed stays visible.

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <string>
#include <vector>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/given_back.h"
#include "support/temp_dir.h"

namespace {

using e2e::Key;
using e2e::Line;
using e2e::OldContent;
using e2e::PtySession;

enum class Ending { Written, Abbruch, WriteError, CtrlC, Sigterm };

struct EndCase {
  const char* term;
  Ending ending;
};

const char* Name(Ending ending) {
  switch (ending) {
    case Ending::Written:
      return "written";
    case Ending::Abbruch:
      return "abbruch";
    case Ending::WriteError:
      return "write_error";
    case Ending::CtrlC:
      return "ctrl_c";
    case Ending::Sigterm:
      return "sigterm";
  }
  return "?";
}

const std::string Report = "DOS-Fehler #103 beim Schreiben aufgetreten!";

// A box with its question, complete; vt100 cannot hide the cursor, so that is not waited
// for.
::testing::AssertionResult WaitForBox(PtySession& s, const std::string& question) {
  return s.WaitFor([&] { return s.ScreenContains(question) && s.Cell(62, 17).ch != U' '; },
                   question);
}

class EndE2e : public E2eTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndE2e, LeavesAClearedScreenWithOnlyTheReportAtTheTop) {
  const EndCase c = GetParam();
  const std::filesystem::path id = WorkDir() / "pelu.ID";
  if (c.ending == Ending::Abbruch) {
    WriteFileBytes(id, OldContent);
  } else if (c.ending == Ending::WriteError) {
    std::filesystem::create_directory(id);
  }
  e2e::SessionOptions options = Options({"INSTALL"});
  options.term = c.term;
  PtySession& s = Start(options);
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  s.Type("geheim");
  s.Press(Key::Enter);
  s.Type("zwei");
  ASSERT_TRUE(s.WaitForText(30, 19, "ZWEI"));
  std::string firstRow;
  int code = 0;
  switch (c.ending) {
    case Ending::CtrlC:
      s.CtrlC();
      firstRow = "^C";
      code = 255;
      break;
    case Ending::Sigterm:
      s.Signal(SIGTERM);
      code = 128 + SIGTERM;
      break;
    default:
      s.Press(Key::Enter);
      s.Press(Key::Enter);
      s.Press(Key::Enter);
      ASSERT_TRUE(WaitForBox(s, "Stimmt diese Eingabe?"));
      s.Press(Key::Enter);  // JA
      if (c.ending == Ending::Abbruch) {
        ASSERT_TRUE(WaitForBox(s, "berschreiben oder Abbruch?"));
        s.Press(Key::Left);
        s.Press(Key::Enter);
      } else if (c.ending == Ending::WriteError) {
        firstRow = Report;
        code = 1;
      }
      break;
  }
  ASSERT_TRUE(s.WaitForExit());
  ASSERT_TRUE(s.Exit().exited) << "signal " << s.Exit().signal;
  EXPECT_EQ(s.Exit().code, code);
  EXPECT_TRUE(e2e::GivenBack(s));
  EXPECT_FALSE(s.ScreenContains("GEHEIM")) << s.Dump();
  if (firstRow.empty()) {
    EXPECT_TRUE(e2e::BlankFrom(s, 1));
    EXPECT_EQ(s.CursorColumn(), 1);
    EXPECT_EQ(s.CursorRow(), 1);
  } else {
    EXPECT_TRUE(e2e::PlainRow(s, 1, firstRow));
    EXPECT_TRUE(e2e::BlankFrom(s, 2));
    EXPECT_EQ(s.CursorColumn(), 1) << "the shell's prompt goes below the report";
    EXPECT_EQ(s.CursorRow(), 2);
  }
  if (c.ending == Ending::Written) {
    EXPECT_EQ(FileBytes(id), Line("GEHEIM") + Line("ZWEI") + Line("") + Line(""));
  } else if (c.ending != Ending::WriteError) {
    EXPECT_EQ(FileBytes(id), c.ending == Ending::Abbruch ? OldContent : "");
  }
}

std::vector<EndCase> EveryEndOnEachTerminal() {
  std::vector<EndCase> cases;
  for (const char* term : {"vt100", "vt220", "linux", "xterm-256color"}) {
    for (Ending ending :
         {Ending::Written, Ending::Abbruch, Ending::WriteError, Ending::CtrlC, Ending::Sigterm}) {
      cases.push_back({term, ending});
    }
  }
  return cases;
}

// Without an alternate screen (vt100, vt220, the Linux console) the program clears the
// screen itself; with one (xterm) leaving it gives the user's screen back.
INSTANTIATE_TEST_SUITE_P(EveryEndOnEachKindOfTerminal, EndE2e,
                         ::testing::ValuesIn(EveryEndOnEachTerminal()),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                           std::string term = info.param.term;
                           for (char& ch : term) {
                             ch = ch == '-' ? '_' : ch;
                           }
                           return term + "_" + Name(info.param.ending);
                         });

using FileSizeLimitE2e = E2eTest;

// `ulimit -f 0`: the write fails with EFBIG instead of killing the program by SIGXFSZ,
// and is reported as the full disk it is.
TEST_F(FileSizeLimitE2e, IsReportedAs101WithThePreviousFileIntact) {
  for (bool previous : {false, true}) {
    SCOPED_TRACE(previous ? "file there" : "no file");
    const std::filesystem::path id = WorkDir() / "pelu.ID";
    std::filesystem::remove(id);
    if (previous) {
      WriteFileBytes(id, OldContent);
    }
    e2e::SessionOptions options =
        Options({"-c", "ulimit -f 0 && exec \"$0\" INSTALL", PELU_ID_BINARY});
    options.binary = "/bin/sh";
    PtySession& s = Start(options);
    e2e::EnterLines(s, {"abc", "", "", ""});
    ASSERT_NO_FATAL_FAILURE(e2e::WriteAndWaitForExit(s, previous));
    ASSERT_TRUE(s.Exit().exited) << "killed by signal " << s.Exit().signal;
    EXPECT_EQ(s.Exit().code, 1);
    EXPECT_TRUE(e2e::PlainRow(s, 1, "DOS-Fehler #101 beim Schreiben aufgetreten!"));
    EXPECT_TRUE(e2e::BlankFrom(s, 2));
    EXPECT_TRUE(e2e::GivenBack(s));
    EXPECT_EQ(FileBytes(id), previous ? OldContent : "");
    EXPECT_EQ(e2e::IdFiles(WorkDir()),
              previous ? std::set<std::string>{"pelu.ID"} : std::set<std::string>{})
        << "no temporary file left";
  }
}

struct RefusingCall {
  const char* name;
  const char* variable;  // of the preloaded faults
  int error;
  const char* line;
};

class TtyRefusedE2e : public E2eTest, public ::testing::WithParamInterface<RefusingCall> {};

// The terminal passed the checks but refuses to give or take its modes: one line says so,
// the code is 2, and nothing was drawn or is left to undo.
TEST_P(TtyRefusedE2e, EndsWithOneLineOnStandardErrorAndCode2) {
  e2e::SessionOptions options = Options({"INSTALL"});
  options.environment = {std::string("LD_PRELOAD=") + PELU_SYSTEM_CALL_FAULTS,
                         std::string(GetParam().variable) + "=" + std::to_string(GetParam().error),
                         // a g++ sanitizer runtime would want to be loaded first
                         "ASAN_OPTIONS=verify_asan_link_order=0"};
  PtySession& s = Start(options);
  ASSERT_TRUE(s.WaitForExit());
  ASSERT_TRUE(s.Exit().exited) << "killed by signal " << s.Exit().signal;
  EXPECT_EQ(s.Exit().code, 2);
  EXPECT_EQ(s.RowText(1), std::string("pelu-id: ") + GetParam().line) << s.Dump();
  EXPECT_TRUE(e2e::BlankFrom(s, 2));
  EXPECT_EQ(s.Output().find('\x1b'), std::string::npos) << "escape sequence sent";
  EXPECT_EQ(s.Output().find("^C"), std::string::npos);
  EXPECT_TRUE(e2e::GivenBack(s));
}

INSTANTIATE_TEST_SUITE_P(Calls, TtyRefusedE2e,
                         ::testing::Values(RefusingCall{"Tcsetattr", "PELU_TEST_TCSETATTR_ERRNO",
                                                        EIO, "The terminal cannot be set up."},
                                           RefusingCall{"Tcgetattr", "PELU_TEST_TCGETATTR_ERRNO",
                                                        EIO,
                                                        "The terminal's settings cannot be read."}),
                         [](const ::testing::TestParamInfo<RefusingCall>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
