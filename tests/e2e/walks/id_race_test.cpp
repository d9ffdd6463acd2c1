// --from runs against other processes at the same moment: runs without --overwrite into
// one empty folder, and another user watching the folder for the new file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/harness/form_steps.h"
#include "e2e/harness/from_runs.h"
#include "e2e/harness/other_user.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::Line;
using e2e::OtherUser;

constexpr int Rounds = 20;
constexpr int RunsPerRound = 10;

std::string Content(int run) {
  return Line("RUN " + std::to_string(run)) + Line("") + Line("") + Line("");
}

// One writes; each other run finds the file there (exit code 5), or another run writing
// at that moment, and gives way (the report of DOS error 5).
TEST(IdRaceE2e, RunsWithoutOverwriteIntoAnEmptyFolderHaveExactlyOneWriter) {
  TempDir inputs;
  for (int run = 0; run < RunsPerRound; ++run) {
    WriteFileBytes(inputs.path() / std::to_string(run), "run " + std::to_string(run) + "\n\n\n\n");
  }
  TempDir errors;
  int runs = 0;
  int gaveWay = 0;
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir folder;
    std::vector<pid_t> pids;
    pids.reserve(RunsPerRound);
    for (int run = 0; run < RunsPerRound; ++run) {
      pids.push_back(e2e::SpawnFrom(folder.path(), inputs.path() / std::to_string(run), false,
                                    errors.path() / std::to_string(run)));
    }
    std::vector<int> writers;
    for (int run = 0; run < RunsPerRound; ++run) {
      int code = e2e::ExitCode(pids[static_cast<std::size_t>(run)]);
      std::string said = FileBytes(errors.path() / std::to_string(run));
      if (code == 1) {
        EXPECT_EQ(said, "pelu-id: DOS-Fehler #5 beim Schreiben aufgetreten!\n");
        ++gaveWay;
      } else {
        EXPECT_TRUE(code == 0 || code == 5) << "run " << run << " ended with " << code << said;
      }
      if (code == 0) {
        writers.push_back(run);
      }
    }
    runs += RunsPerRound;
    ASSERT_EQ(writers.size(), 1U) << "each that wrote replaced the one before";
    EXPECT_EQ(FileBytes(folder.path() / "pelu.ID"), Content(writers[0]));
    EXPECT_EQ(DirectoryEntries(folder.path()), std::set<std::string>{"pelu.ID"});
  }
  RecordProperty("concurrent_runs", runs);
  RecordProperty("gave_way_to_a_writer", gaveWay);
}

// Run in a child as the other user: watches the folder and tries to open every file made
// or moved there, until a file named "done" appears. Writes to report how many it saw
// and how many it could open.
[[noreturn]] void Watch(const fs::path& folder, int ready, int report) {
  if (setgid(OtherUser::Gid) != 0 || setuid(OtherUser::Uid) != 0) {
    _exit(2);
  }
  int watcher = inotify_init1(IN_CLOEXEC);
  if (watcher < 0 || inotify_add_watch(watcher, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
    _exit(3);
  }
  char byte = 'r';
  if (write(ready, &byte, 1) != 1) {
    _exit(4);
  }
  int counts[2] = {0, 0};  // seen, opened
  alignas(inotify_event) char events[4096];
  for (bool done = false; !done;) {
    ssize_t got = read(watcher, events, sizeof events);
    if (got <= 0) {
      _exit(5);
    }
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const std::string name = event->len > 0 ? event->name : "";
      if (name == "done") {
        done = true;
        continue;
      }
      ++counts[0];
      for (int access : {O_RDONLY, O_WRONLY}) {
        int fd = open((folder / name).c_str(), access | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          ++counts[1];
          close(fd);
        }
      }
    }
  }
  _exit(write(report, counts, sizeof counts) == sizeof counts ? 0 : 6);
}

TEST(IdRaceE2e, AnotherUserWatchingTheFolderNeverOpensTheNewFile) {
  OtherUser nobody;
  if (!nobody.Available()) {
    GTEST_SKIP() << nobody.Problem();
  }
  for (mode_t mask : {mode_t{022}, mode_t{0}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    TempDir folder;
    e2e::ClosedToOthers(folder.path());  // others may look, but make nothing there
    const fs::path id = folder.path() / "pelu.ID";
    WriteFileBytes(id, e2e::OldContent);
    ASSERT_EQ(chmod(id.c_str(), 0600), 0);
    TempDir inputs;
    WriteFileBytes(inputs.path() / "lines", "secret\n\n\n\n");
    int ready[2];
    int report[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    pid_t watcher = fork();
    if (watcher == 0) {
      Watch(folder.path(), ready[1], report[1]);
    }
    close(ready[1]);
    close(report[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the watcher did not start";
    mode_t before = umask(mask);
    for (int run = 0; run < 100; ++run) {
      EXPECT_EQ(e2e::ExitCode(e2e::SpawnFrom(folder.path(), inputs.path() / "lines", true)), 0);
    }
    umask(before);
    WriteFileBytes(folder.path() / "done", "");
    int counts[2] = {-1, -1};
    EXPECT_EQ(read(report[0], counts, sizeof counts), static_cast<ssize_t>(sizeof counts));
    EXPECT_EQ(e2e::ExitCode(watcher), 0);
    close(ready[0]);
    close(report[0]);
    EXPECT_GE(counts[0], 100) << "the watcher saw too few new files";
    EXPECT_EQ(counts[1], 0) << "the other user opened the new identification";
    struct stat status {};
    ASSERT_EQ(lstat(id.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600U);
    EXPECT_EQ(FileBytes(id), Line("SECRET") + Line("") + Line("") + Line(""));
  }
}

}  // namespace
