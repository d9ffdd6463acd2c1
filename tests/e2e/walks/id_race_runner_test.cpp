// Many runs at once into one folder, nothing injected: forms in a terminal answering
// Schreiben where they are asked, --from runs with and without --overwrite. Into an
// empty folder and into one with a file, on a tmpfs and on the temporary folder's file
// system. Afterwards pelu.ID holds exactly the lines of one run that said it wrote them
// (the old file only if none did), no run failed, and nothing else is in the folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e/harness/form_steps.h"
#include "e2e/harness/from_runs.h"
#include "e2e/harness/pty_session.h"
#include "e2e/harness/small_disk.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::Line;

// Fixed, so that the figures in docs/reliability.md are the ones any run gives.
constexpr int Rounds = 50;
constexpr int FormRuns = 2;
constexpr int FromRuns = 10;  // every other one with --overwrite

std::string Content(int run) {
  return Line("RUN " + std::to_string(run)) + Line("") + Line("") + Line("");
}

struct Started {
  pid_t pid;
  fs::path errors;
};

class RaceRunnerE2e : public ::testing::TestWithParam<std::tuple<const char*, bool>> {
 protected:
  void SetUp() override {
    if (std::string(std::get<0>(GetParam())) == "tmpfs") {
      if (geteuid() != 0) {
        GTEST_SKIP() << "only root mounts a tmpfs";
      }
      disk_.emplace(mountPoint_.path(), "size=4m");
      if (!disk_->Mounted()) {
        GTEST_SKIP() << disk_->Problem();
      }
    }
    for (int run = 0; run < FormRuns + FromRuns; ++run) {
      WriteFileBytes(inputs_.path() / std::to_string(run),
                     "run " + std::to_string(run) + "\n\n\n\n");
    }
  }

  [[nodiscard]] fs::path Base() const { return disk_ ? disk_->path() : temp_.path(); }

  TempDir temp_;
  TempDir mountPoint_;
  TempDir inputs_;
  std::optional<SmallDisk> disk_;
};

TEST_P(RaceRunnerE2e, PeluIdHoldsTheLinesOfARunThatSaidItWroteThem) {
  const bool withFile = std::get<1>(GetParam());
  int runs = 0;
  int writers = 0;
  int foundTheFile = 0;
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path folder = Base() / ("round" + std::to_string(round));
    fs::create_directory(folder);
    const fs::path id = folder / "pelu.ID";
    if (withFile) {
      WriteFileBytes(id, e2e::OldContent);
    }
    // The forms first, up to their confirmation, since they take longest to start.
    std::vector<std::unique_ptr<e2e::PtySession>> forms;
    for (int run = 0; run < FormRuns; ++run) {
      e2e::SessionOptions options;
      options.arguments = {"INSTALL"};
      options.workingDirectory = folder.string();
      forms.push_back(std::make_unique<e2e::PtySession>(options));
      e2e::EnterLines(*forms.back(), {"run " + std::to_string(run), "", "", ""});
    }
    int go[2];
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    std::vector<Started> from;
    for (int run = FormRuns; run < FormRuns + FromRuns; ++run) {
      const fs::path errors = inputs_.path() / ("errors" + std::to_string(run));
      from.push_back(
          {e2e::SpawnFrom(folder, inputs_.path() / std::to_string(run), run % 2 == 0, errors, &go),
           errors});
    }
    close(go[0]);
    close(go[1]);
    // The forms, far quicker to write than a run that has yet to start, confirm once the
    // first --from run is through, while the others are at it.
    int firstStatus = 0;
    const pid_t first = waitpid(-1, &firstStatus, 0);
    for (auto& form : forms) {
      form->Press(Key::Enter);  // JA
    }
    std::set<int> wrote;
    for (int run = 0; run < FormRuns; ++run) {
      e2e::PtySession& s = *forms[static_cast<std::size_t>(run)];
      ASSERT_TRUE(s.WaitFor([&] { return !s.Running() || e2e::OverwriteQuestionShown(s); },
                            "the end or the overwrite question"));
      if (s.Running()) {
        s.Press(Key::Enter);  // Schreiben
      }
      ASSERT_TRUE(s.WaitForExit());
      EXPECT_EQ(s.Exit().code, 0) << s.Dump();
      if (s.Exit().code == 0) {
        wrote.insert(run);
      }
    }
    for (int run = FormRuns; run < FormRuns + FromRuns; ++run) {
      const Started& started = from[static_cast<std::size_t>(run - FormRuns)];
      const int code =
          started.pid == first ? e2e::ExitCodeOf(firstStatus) : e2e::ExitCode(started.pid);
      const std::string said = FileBytes(started.errors);
      if (code == 0) {
        wrote.insert(run);
        EXPECT_EQ(said, "");
      } else {
        EXPECT_EQ(code, 5) << "run " << run << ": " << said;
        EXPECT_NE(run % 2, 0) << "a run with --overwrite found the file";
        ++foundTheFile;
      }
    }
    runs += FormRuns + FromRuns;
    writers += static_cast<int>(wrote.size());
    const std::string stored = FileBytes(id);
    bool fromAWriter = false;
    for (int run : wrote) {
      fromAWriter = fromAWriter || stored == Content(run);
    }
    EXPECT_TRUE(fromAWriter || (wrote.empty() && stored == e2e::OldContent)) << stored;
    EXPECT_EQ(DirectoryEntries(folder), std::set<std::string>{"pelu.ID"});
    fs::remove_all(folder);
  }
  RecordProperty("runs", runs);
  RecordProperty("wrote", writers);
  RecordProperty("found_the_file", foundTheFile);
  std::cout << runs << " runs in " << Rounds << " rounds: " << writers << " wrote, " << foundTheFile
            << " found the file and left it\n";
}

INSTANTIATE_TEST_SUITE_P(FoldersAndFileSystems, RaceRunnerE2e,
                         ::testing::Combine(::testing::Values("temp_dir", "tmpfs"),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& info) {
                           return std::string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "_with_a_file" : "_empty");
                         });

}  // namespace
