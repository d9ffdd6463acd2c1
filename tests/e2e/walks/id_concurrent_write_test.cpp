// Two runs in the same folder writing at the same moment: one whole identification
// afterwards, never a mix, and each exit code says what became of its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/id_file/id_file_test_support.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/other_user.h"
#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace {

using e2e::Key;
using e2e::OtherUser;
using e2e::PtySession;
using e2e::SessionOptions;
namespace fs = std::filesystem;

constexpr int Rounds = 20;
// The first file call is the existence test, before the overwrite question.
constexpr int FirstCallOfTheWrite = 2;

enum class Path { Replace, InPlace };

// Full lines, each its own, so that a mix shows anywhere in the file.
std::vector<std::string> Typed(char letter) {
  std::vector<std::string> lines;
  for (char number = '1'; number <= '4'; ++number) {
    lines.push_back(std::string(1, letter) + number + std::string(30, letter));
  }
  return lines;
}

std::string Stored(char letter) {
  std::string stored;
  for (const std::string& line : Typed(letter)) {
    stored += line + "\r\n";
  }
  return stored;
}

class ConcurrentWriteE2e : public ::testing::TestWithParam<Path> {
 protected:
  // In place: the user's own file in a folder where it may make no new file.
  void SetUp() override {
    if (GetParam() == Path::InPlace) {
      user_.emplace();
      stoppingUser_.emplace(PELU_ID_CALL_STOPS_BINARY);
      if (!user_->Available()) {
        GTEST_SKIP() << user_->Problem();
      }
    }
  }

  // A fresh folder with an old file in it.
  void Prepare() {
    dir_.emplace();
    WriteFileBytes(Id(), e2e::OldContent);
    if (user_) {
      ASSERT_EQ(chown(Id().c_str(), OtherUser::Uid, OtherUser::Gid), 0);
      e2e::ClosedToOthers(dir_->path());
    }
    inode_ = InodeOf(Id().c_str());
  }

  // stopAt: the file call the run stops itself before; 0 for none.
  [[nodiscard]] SessionOptions Options(int stopAt = 0) const {
    SessionOptions options;
    options.arguments = {"INSTALL"};
    options.workingDirectory = dir_->path().string();
    if (stopAt > 0) {
      options.binary = PELU_ID_CALL_STOPS_BINARY;
      options.environment = {"PELU_STOP_AT_CALL=" + std::to_string(stopAt)};
    }
    if (!user_) {
      return options;
    }
    return (stopAt > 0 ? stoppingUser_ : user_)->Run(options);
  }

  // Up to the overwrite question, with the lines of that letter.
  static void ToTheQuestion(PtySession& s, char letter) {
    e2e::EnterLines(s, Typed(letter));
    s.Press(Key::Enter);  // JA
    ASSERT_TRUE(e2e::WaitForOverwriteQuestion(s));
  }

  // Whether the run wrote its file: exit code 0, or 1 with the report that it gave way.
  static bool Wrote(PtySession& s) {
    EXPECT_TRUE(s.WaitForExit());
    EXPECT_TRUE(s.Exit().exited);
    if (s.Exit().code == 0) {
      return true;
    }
    e2e::ExpectReport(s, 5);
    return false;
  }

  // One whole identification of the two, nothing else beside it.
  void ExpectOneWhole() {
    std::string stored = FileBytes(Id());
    EXPECT_TRUE(stored == Stored('A') || stored == Stored('B')) << stored;
    EXPECT_EQ(DirectoryEntries(dir_->path()), std::set<std::string>{"pelu.ID"});
    if (user_) {
      EXPECT_EQ(InodeOf(Id().c_str()), inode_) << "written in place";
    }
  }

  [[nodiscard]] fs::path Id() const { return dir_->path() / "pelu.ID"; }

  std::optional<OtherUser> user_;
  std::optional<OtherUser> stoppingUser_;
  std::optional<TempDir> dir_;
  ino_t inode_ = 0;
};

TEST_P(ConcurrentWriteE2e, BothConfirmingAtOnceLeaveOneWholeIdentification) {
  int gaveWay = 0;
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Prepare();
    PtySession a(Options());
    PtySession b(Options());
    ToTheQuestion(a, 'A');
    ToTheQuestion(b, 'B');
    a.Press(Key::Enter);  // Schreiben, both at once
    b.Press(Key::Enter);
    bool aWrote = Wrote(a);
    bool bWrote = Wrote(b);
    gaveWay += aWrote && bWrote ? 0 : 1;
    ASSERT_TRUE(aWrote || bWrote) << "one of them always gets the file";
    if (aWrote != bWrote) {
      EXPECT_EQ(FileBytes(Id()), Stored(aWrote ? 'A' : 'B')) << "the one that gave way wrote";
    }
    ExpectOneWhole();
  }
  RecordProperty("gave_way", gaveWay);
  std::cout << gaveWay << " of " << Rounds << " rounds: one run gave way with 5\n";
}

// The first run stopped before each call of its write in turn while the second writes:
// nothing the first holds makes the second give way, and the first, let go on, finishes
// its own write.
TEST_P(ConcurrentWriteE2e, SecondRunWhileTheFirstIsStoppedAtEachCall) {
  int stopped = 0;
  for (int call = FirstCallOfTheWrite; call < FirstCallOfTheWrite + Rounds; ++call) {
    SCOPED_TRACE("first run stopped before call " + std::to_string(call));
    Prepare();
    PtySession a(Options(call));
    PtySession b(Options());
    ToTheQuestion(a, 'A');
    ToTheQuestion(b, 'B');
    a.Press(Key::Enter);  // Schreiben
    ASSERT_TRUE(a.WaitFor([&] { return a.Stopped() || !a.Running(); }, "the stop"));
    stopped += a.Stopped() ? 1 : 0;
    b.Press(Key::Enter);  // Schreiben
    EXPECT_TRUE(Wrote(b)) << "the second run gave way";
    a.Signal(SIGCONT);
    EXPECT_TRUE(Wrote(a));
    ExpectOneWhole();
  }
  EXPECT_GT(stopped, 0) << "never stopped in the write";
  RecordProperty("stopped_in_the_write", stopped);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, ConcurrentWriteE2e,
                         ::testing::Values(Path::Replace, Path::InPlace),
                         [](const ::testing::TestParamInfo<Path>& info) {
                           return info.param == Path::Replace ? "replace" : "in_place";
                         });

}  // namespace
