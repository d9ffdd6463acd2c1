// One whole run under valgrind's memcheck: every read of memory the program never wrote,
// every access outside its blocks, ends it with valgrind's own exit code. The sanitizer
// build cannot run under valgrind, so the CTest entry pelu_id_memcheck names a copy of the
// program built without them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "support/id_lines.h"
#include "support/temp_dir.h"

namespace {

using e2e::KeepLines;
using e2e::Key;
using e2e::PtySession;
using e2e::WaitForConfirmation;
using e2e::WaitForEditor;
using namespace std::chrono_literals;

constexpr int MemcheckErrorCode = 99;
// Valgrind runs the program some ten to fifty times slower.
constexpr std::chrono::milliseconds Slow = 30s;

using MemcheckE2e = E2eTest;

TEST_F(MemcheckE2e, WholeRunWithColorTestNeinAndOverwrite) {
  const char* valgrind = std::getenv("PELU_VALGRIND");
  const char* program = std::getenv("PELU_MEMCHECK_BINARY");
  if (valgrind == nullptr || program == nullptr) {
    GTEST_SKIP() << "runs only as the CTest entry pelu_id_memcheck, which sets PELU_VALGRIND "
                    "and PELU_MEMCHECK_BINARY (a pelu-id without sanitizers)";
  }
  // Beside the file, gone with the working directory.
  const std::filesystem::path log = WorkDir() / "memcheck.log";
  const std::filesystem::path id = WorkDir() / "pelu.ID";
  WriteFileBytes(id, OldContent);

  e2e::SessionOptions options = Options();
  options.binary = valgrind;
  options.arguments = {"--error-exitcode=" + std::to_string(MemcheckErrorCode), "--leak-check=no",
                       "--suppressions=" PELU_SOURCE_DIR "/tests/e2e/harness/memcheck.supp",
                       "--log-file=" + log.string(), program};
  PtySession& s = Start(options);
  ASSERT_TRUE(e2e::WaitForColorQuestion(s, Slow)) << FileBytes(log);
  s.Type("j");
  ASSERT_TRUE(WaitForEditor(s, 1, Slow));
  s.Type("abc\xC3\xA4\x1b[1;5Dx\x01");
  s.Press(Key::Enter);
  ASSERT_TRUE(WaitForEditor(s, 2, Slow));
  s.Type("0123456789012345678901234567890123456789");
  s.Press(Key::Home);
  s.Press(Key::Delete);
  s.Press(Key::Insert);
  s.Type("#");
  s.Press(Key::Enter);
  ASSERT_TRUE(WaitForEditor(s, 3, Slow));
  s.Press(Key::Enter);
  ASSERT_TRUE(WaitForEditor(s, 4, Slow));
  s.Type("end");
  s.Press(Key::Backspace);
  s.Press(Key::Enter);
  ASSERT_TRUE(WaitForConfirmation(s, Slow));
  s.Resize(20, 70);
  ASSERT_TRUE(s.WaitForScreenText("vergroessern", Slow));
  s.Resize(25, 80);
  ASSERT_TRUE(WaitForConfirmation(s, Slow));
  s.Press(Key::Right);
  s.Press(Key::Enter);  // NEIN
  ASSERT_TRUE(WaitForEditor(s, 1, Slow));
  ASSERT_NO_FATAL_FAILURE(KeepLines(s, Slow));
  ASSERT_NO_FATAL_FAILURE(e2e::WriteAndWaitForExit(s, true, Slow));
  const std::string report = FileBytes(log);
  EXPECT_TRUE(s.Exit().exited) << "signal " << s.Exit().signal;
  EXPECT_NE(report.find("Memcheck"), std::string::npos) << "not run under memcheck: " << report;
  EXPECT_EQ(s.Exit().code, 0) << report;
  // Ctrl-Left moves nothing, so the x comes after the Ä.
  EXPECT_EQ(FileBytes(id), Line("ABC\x8EX") +
                               Line("#123456789012345678901234567890"
                                    "9") +
                               Line("") + Line("EN"));
  EXPECT_EQ(DirectoryEntries(WorkDir()), (std::set<std::string>{"memcheck.log", "pelu.ID"}));
}

}  // namespace
