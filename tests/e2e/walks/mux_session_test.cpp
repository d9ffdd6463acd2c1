// The multiplexer harness itself, with the shell in place of pelu-id.
#include "e2e/harness/mux_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/harness/e2e_fixture.h"
#include "support/temp_dir.h"

namespace {

using e2e::MuxKind;
using e2e::MuxSession;

class MuxSessionTest : public E2eTest, public ::testing::WithParamInterface<MuxKind> {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (std::string missing = e2e::MissingMultiplexer(GetParam().multiplexer); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
  }
  [[nodiscard]] e2e::MuxOptions Shell(const std::string& script) const {
    return {.multiplexer = GetParam().multiplexer,
            .term = GetParam().term,
            .arguments = {"-c", script},
            .workingDirectory = WorkDir().string(),
            .binary = "/bin/sh"};
  }
};

TEST_P(MuxSessionTest, TheProgramRunsWithTheGivenSizeTermAndLocaleAndItsCodeIsKept) {
  e2e::MuxOptions options = Shell("stty size; echo \"$TERM $LANG $LC_ALL\"; pwd; read x; exit 7");
  options.locale = "POSIX";
  MuxSession s(options);
  ASSERT_TRUE(s.WaitForText(1, 1, "25 80"));
  ASSERT_TRUE(s.WaitForText(1, 3, WorkDir().string()));  // the shell's last line before read
  EXPECT_EQ(s.RowText(2), std::string(GetParam().term) + " POSIX POSIX");
  EXPECT_EQ(s.RowText(3), WorkDir().string());
  EXPECT_TRUE(s.Running());
  s.Type("\r");
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, 7);
}

TEST_P(MuxSessionTest, TypedBytesReachTheProgramUnchanged) {
  // What the multiplexers' own command lines would read: escapes, quotes, ^, \ and $.
  std::string bytes = "\x1b[1;5D^A\\e$HOME\"'%\r\n\x7f\x01\x9b\xc3\xbc\xfc\xff";
  bytes += std::string(450, 'x');  // more than one command line takes
  bytes += '\x1b';
  MuxSession s(
      Shell("stty raw -echo; echo ready; head -c " + std::to_string(bytes.size()) + " > typed"));
  ASSERT_TRUE(s.WaitForText(1, 1, "ready"));
  s.Type(bytes);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(FileBytes(WorkDir() / "typed"), bytes);
}

TEST_P(MuxSessionTest, TheProgramEndsWithTheSession) {
  {
    MuxSession s(
        Shell("trap 'echo hung up > gone; exit 1' HUP; echo ready; "
              "while :; do sleep 0.05; done"));
    ASSERT_TRUE(s.WaitForText(1, 1, "ready"));
  }
  // The hang-up reaches the shell once its sleep is over.
  std::string note;
  for (int tries = 0; tries < 100 && note.empty(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    note = FileBytes(WorkDir() / "gone");
  }
  EXPECT_EQ(note, "hung up\n");
}

INSTANTIATE_TEST_SUITE_P(Multiplexers, MuxSessionTest, ::testing::ValuesIn(e2e::MuxKinds),
                         [](const auto& info) { return e2e::TestName(info.param); });

}  // namespace
