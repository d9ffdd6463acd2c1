// The end and the stop in real tmux and GNU screen. GNU screen, as it comes, has no
// alternate screen and ignores the program's request for one: what the user sees after
// the end or during a stop is only what the program itself cleared.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/mux_session.h"
#include "support/temp_dir.h"

namespace {

using e2e::MuxKind;
using e2e::MuxSession;
using namespace std::chrono_literals;

const std::string Report = "DOS-Fehler #103 beim Schreiben aufgetreten!";

// Every row as text.
std::string ScreenText(const MuxSession& s) {
  std::string text;
  for (int row = 1; row <= 25; ++row) {
    text += s.RowText(row) + "\n";
  }
  return text;
}

::testing::AssertionResult BlankFrom(const MuxSession& s, int row) {
  for (int y = row; y <= 25; ++y) {
    if (!s.RowText(y).empty()) {
      return ::testing::AssertionFailure() << "row " << y << " is not blank\n" << s.Dump();
    }
  }
  return ::testing::AssertionSuccess();
}

// The program's terminal, the multiplexer's pane, as another program on it opens it.
std::string ProgramTty(const MuxSession& s) {
  std::error_code error;
  std::filesystem::path tty =
      std::filesystem::read_symlink("/proc/" + std::to_string(s.ProgramPid()) + "/fd/0", error);
  return error ? "" : tty.string();
}

bool TtyCooked(const std::string& tty) {
  int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  termios modes{};
  bool cooked = fd >= 0 && tcgetattr(fd, &modes) == 0 && (modes.c_lflag & ICANON) != 0;
  if (fd >= 0) {
    close(fd);
  }
  return cooked;
}

// What a shell does while the program is stopped: its modes, its lines.
void ShellUsesTheTerminal(const std::string& tty) {
  int fd = open(tty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << tty;
  termios modes{};
  ASSERT_EQ(tcgetattr(fd, &modes), 0);
  modes.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  modes.c_oflag |= OPOST | ONLCR;
  modes.c_iflag |= ICRNL;
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &modes), 0);
  const std::string lines = "\x1b[H\x1b[2J[1]+  Stopped    pelu-id\n$ ls -l\n$ fg\n";
  EXPECT_EQ(write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  close(fd);
}

class MuxEndsE2e : public E2eTest, public ::testing::WithParamInterface<MuxKind> {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (std::string missing = e2e::MissingMultiplexer(GetParam().multiplexer); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
  }
  MuxSession& Open(bool keepScreen) {
    session_ = std::make_unique<MuxSession>(e2e::MuxOptions{.multiplexer = GetParam().multiplexer,
                                                            .term = GetParam().term,
                                                            .arguments = {"INSTALL"},
                                                            .workingDirectory = WorkDir().string(),
                                                            .keepScreen = keepScreen});
    return *session_;
  }
  // After the end: tmux shows the user's screen and the cursor where the shell goes on.
  void ExpectTmuxCursorAt(MuxSession& s, int column, int row) {
    if (GetParam().multiplexer == e2e::Multiplexer::Tmux) {
      EXPECT_EQ(s.PaneFormat("#{alternate_on} #{cursor_flag}"), "0 1");
      EXPECT_EQ(s.PaneFormat("#{cursor_x},#{cursor_y}"),
                std::to_string(column - 1) + "," + std::to_string(row - 1));
    }
  }

 private:
  std::unique_ptr<MuxSession> session_;
};

TEST_P(MuxEndsE2e, TheEndLeavesOnlyTheReportAtTheTop) {
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "write error" : "written");
    std::filesystem::remove_all(WorkDir() / "pelu.ID");
    if (failing) {
      std::filesystem::create_directory(WorkDir() / "pelu.ID");
    }
    MuxSession& s = Open(true);
    ASSERT_TRUE(s.WaitForText(20, 18, "1. Zeile:"));
    s.Type("geheim\r\r\r\r");
    ASSERT_TRUE(s.WaitForText(29, 10, "   Stimmt diese Eingabe?"));
    s.Type("\r");  // JA
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_EQ(s.Exit().code, failing ? 1 : 0);
    ASSERT_TRUE(s.WaitFor([] { return true; }, "the screen"));
    if (failing) {
      EXPECT_EQ(s.RowText(1), Report) << s.Dump();
      EXPECT_TRUE(BlankFrom(s, 2));
      ExpectTmuxCursorAt(s, 1, 2);
    } else {
      EXPECT_TRUE(BlankFrom(s, 1));
      ExpectTmuxCursorAt(s, 1, 1);
    }
  }
}

// A stop gives the pane back cleared; after the continue the picture and the keys are as
// before, also when the shell has used the terminal meanwhile.
TEST_P(MuxEndsE2e, StopAndContinueBringTheFormBack) {
  for (int stop : {SIGTSTP, SIGSTOP}) {
    SCOPED_TRACE(stop == SIGTSTP ? "SIGTSTP" : "SIGSTOP");
    MuxSession& s = Open(false);
    ASSERT_TRUE(s.WaitForText(20, 18, "1. Zeile:"));
    s.Type("l1\rx");
    ASSERT_TRUE(s.WaitForText(30, 19, "X"));
    ASSERT_TRUE(s.WaitUntilIdle());
    const std::string before = ScreenText(s);
    const std::string tty = ProgramTty(s);
    ASSERT_FALSE(tty.empty());
    s.Signal(stop);
    ASSERT_TRUE(s.WaitFor([&] { return e2e::ProcessStopped(s.ProgramPid()); }, "the stop"));
    if (stop == SIGTSTP) {
      ASSERT_TRUE(s.WaitFor([&] { return BlankFrom(s, 1); }, "the pane given back cleared"));
      EXPECT_TRUE(TtyCooked(tty));
    }
    ShellUsesTheTerminal(tty);
    ASSERT_TRUE(s.WaitFor([&] { return ScreenText(s).find("$ fg") != std::string::npos; },
                          "the shell's lines"));
    s.Signal(SIGCONT);
    ASSERT_TRUE(s.WaitFor([&] { return ScreenText(s) == before; }, "the form as before"))
        << "before:\n"
        << before;
    EXPECT_FALSE(TtyCooked(tty));
    s.Type("z");
    ASSERT_TRUE(s.WaitForText(30, 19, "XZ"));
  }
}

INSTANTIATE_TEST_SUITE_P(Multiplexers, MuxEndsE2e, ::testing::ValuesIn(e2e::MuxKinds),
                         [](const ::testing::TestParamInfo<MuxKind>& info) {
                           return e2e::TestName(info.param);
                         });

}  // namespace
