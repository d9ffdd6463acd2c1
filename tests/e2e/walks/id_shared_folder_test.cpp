// A folder shared with other users: one who may read pelu.ID holds a lock on it, and
// files that a killed run of another user (root's, under sudo) or anyone else left
// beside it under the temporary names. None of them holds up the folder's owner.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "e2e/harness/form_steps.h"
#include "e2e/harness/other_user.h"
#include "e2e/harness/plain_run.h"
#include "e2e/harness/pty_session.h"
#include "support/read_lock.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::Line;
using e2e::OtherUser;

const std::string NewContent = Line("ABC") + Line("") + Line("") + Line("");

class SharedFolderE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << "only root can act as a second user";
    }
    WriteFileBytes(inputs_.path() / "lines", "abc\n\n\n\n");
    e2e::OpenToEveryone(inputs_.path());
    ASSERT_EQ(chmod((inputs_.path() / "lines").c_str(), 0644), 0);
  }

  [[nodiscard]] e2e::SessionOptions From(const fs::path& folder, bool overwrite) const {
    e2e::SessionOptions options;
    options.arguments = {"--from", (inputs_.path() / "lines").string()};
    if (overwrite) {
      options.arguments.emplace_back("--overwrite");
    }
    options.workingDirectory = folder.string();
    options.term.clear();
    return options;
  }

  TempDir inputs_;
};

TEST_F(SharedFolderE2e, ReadLockOfAnotherUserHoldsUpNeitherOverwriteNorSchreiben) {
  for (const char* kind : {"ofd", "classic"}) {
    for (bool form : {false, true}) {
      SCOPED_TRACE(std::string(kind) + " lock, " + (form ? "Schreiben" : "--overwrite"));
      TempDir folder;
      e2e::ClosedToOthers(folder.path());
      const fs::path id = folder.path() / "pelu.ID";
      WriteFileBytes(id, e2e::OldContent);
      ASSERT_EQ(chmod(id.c_str(), 0644), 0);
      ReadLockHolder reader(id.string(), kind, OtherUser::Uid, OtherUser::Gid);
      ASSERT_TRUE(reader.Locked());
      if (form) {
        e2e::SessionOptions options;
        options.arguments = {"INSTALL"};
        options.workingDirectory = folder.path().string();
        e2e::PtySession s(options);
        e2e::EnterLines(s, {"abc", "", "", ""});
        s.Press(Key::Enter);  // JA
        ASSERT_TRUE(e2e::WaitForOverwriteQuestion(s));
        s.Press(Key::Enter);  // Schreiben
        ASSERT_TRUE(s.WaitForExit());
        EXPECT_EQ(s.Exit().code, 0) << s.Dump();
      } else {
        e2e::PlainRun run = e2e::RunWithoutTerminal(From(folder.path(), true));
        EXPECT_EQ(run.status.code, 0) << run.err;
      }
      EXPECT_EQ(FileBytes(id), NewContent);
      EXPECT_EQ(DirectoryEntries(folder.path()), std::set<std::string>{"pelu.ID"});
    }
  }
}

// Root's leftovers, and a directory, a FIFO and a dangling link under each temporary
// name: left where they are, and the folder's owner (and root) writes all the same.
TEST_F(SharedFolderE2e, LeftoversOfAnyKindAndOwnerBlockNobody) {
  OtherUser owner;
  if (!owner.Available()) {
    GTEST_SKIP() << owner.Problem();
  }
  for (const char* name : {".pelu.ID.new", ".pelu.ID.KilledBySudo.tmp"}) {
    for (const char* what : {"root's file", "directory", "fifo", "dangling link"}) {
      for (bool asOwner : {true, false}) {
        for (bool previous : {false, true}) {
          SCOPED_TRACE(std::string(what) + " named " + name + (asOwner ? ", the owner" : ", root") +
                       (previous ? ", replacing" : ", new"));
          TempDir folder;
          const fs::path id = folder.path() / "pelu.ID";
          const fs::path leftover = folder.path() / name;
          const std::string kind = what;
          if (kind == "root's file") {
            WriteFileBytes(leftover, "HALF");
            ASSERT_EQ(chmod(leftover.c_str(), 0600), 0);
          } else if (kind == "directory") {
            ASSERT_EQ(mkdir(leftover.c_str(), 0700), 0);
          } else if (kind == "fifo") {
            ASSERT_EQ(mkfifo(leftover.c_str(), 0600), 0);
          } else {
            fs::create_symlink("nowhere", leftover);
          }
          if (previous) {
            WriteFileBytes(id, e2e::OldContent);
          }
          if (asOwner) {
            ASSERT_EQ(chown(folder.path().c_str(), OtherUser::Uid, OtherUser::Gid), 0);
            if (previous) {
              ASSERT_EQ(chown(id.c_str(), OtherUser::Uid, OtherUser::Gid), 0);
            }
          }
          e2e::SessionOptions options = From(folder.path(), previous);
          if (asOwner) {
            options = owner.Run(options);
          }
          for (int run = 0; run < 2; ++run) {
            e2e::PlainRun plain = e2e::RunWithoutTerminal(options);
            EXPECT_EQ(plain.status.code, 0) << "run " << run << ": " << plain.err;
            options = From(folder.path(), true);
            if (asOwner) {
              options = owner.Run(options);
            }
          }
          EXPECT_EQ(FileBytes(id), NewContent);
          EXPECT_EQ(DirectoryEntries(folder.path()), (std::set<std::string>{"pelu.ID", name}));
        }
      }
    }
  }
}

}  // namespace
