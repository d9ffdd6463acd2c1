// What may stand under the name pelu.ID besides a file of ours: links, FIFOs, sockets,
// devices, read-only files and other users' files. Nothing is written through a link or
// into anything but a regular file, nothing blocks, and a replaced file stays its owner's.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "app/id_file/id_file_test_support.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/other_user.h"
#include "e2e/harness/pty_session.h"
#include "e2e/harness/small_disk.h"
#include "support/temp_dir.h"

namespace {

using e2e::Key;
using e2e::Line;
using e2e::OtherUser;
using e2e::PtySession;
using e2e::SessionOptions;
namespace fs = std::filesystem;

const std::string NewContent = Line("ABC") + Line("DEF") + Line("") + Line("GHI");
const std::string Profile = "export PATH\n";

// Types the lines, confirms, answers Schreiben when the question comes, and waits for the
// end.
void Write(PtySession& s, bool question) {
  e2e::EnterLines(s, {"abc", "def", "", "ghi"});
  e2e::WriteAndWaitForExit(s, question);
}

bool AskedToOverwrite(const PtySession& s) {
  return s.Output().find("berschreiben oder Abbruch?") != std::string::npos;
}

struct stat LinkStatus(const fs::path& path) {
  struct stat status {};
  lstat(path.c_str(), &status);
  return status;
}

enum class User { Own, Other };

class HostileFileE2e : public ::testing::TestWithParam<User> {
 protected:
  void SetUp() override {
    if (GetParam() == User::Other) {
      other_.emplace();
      if (!other_->Available()) {
        GTEST_SKIP() << other_->Problem();
      }
    }
    home_.emplace();
    // The user's own file elsewhere, that a link may point to.
    fs::permissions(home_->path(), fs::perms(0755));
    WriteFileBytes(ProfilePath(), Profile);
    if (other_) {
      ASSERT_EQ(chown(home_->path().c_str(), OtherUser::Uid, OtherUser::Gid), 0);
      ASSERT_EQ(chown(ProfilePath().c_str(), OtherUser::Uid, OtherUser::Gid), 0);
    }
  }

  [[nodiscard]] SessionOptions In(const fs::path& dir) const {
    SessionOptions options;
    options.arguments = {"INSTALL"};
    options.workingDirectory = dir.string();
    return other_ ? other_->Run(options) : options;
  }
  [[nodiscard]] fs::path ProfilePath() const { return home_->path() / ".profile"; }

  std::optional<OtherUser> other_;
  std::optional<TempDir> home_;
};

TEST_P(HostileFileE2e, FifoSocketOrDeviceIsLeftAloneWith103AndNothingBlocks) {
  for (const char* what : {"fifo", "fifo with a reader", "socket", "device"}) {
    SCOPED_TRACE(what);
    TempDir dir;
    e2e::OpenToEveryone(dir.path());
    fs::path id = dir.path() / "pelu.ID";
    if (!MakeSpecialFile(what, id.c_str())) {
      ASSERT_EQ(std::string(what), "device");
      continue;  // mknod needs root
    }
    int reader = std::string(what) == "fifo with a reader"
                     ? open(id.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                     : -1;
    struct stat before = LinkStatus(id);
    PtySession s(In(dir.path()));
    Write(s, false);
    e2e::ExpectReport(s, 103);
    EXPECT_FALSE(AskedToOverwrite(s)) << "there is no file of ours to overwrite";
    struct stat after = LinkStatus(id);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"pelu.ID"});
    if (reader >= 0) {
      char byte = 0;
      EXPECT_LE(read(reader, &byte, 1), 0) << "nothing was written into the fifo";
      close(reader);
    }
  }
}

TEST_P(HostileFileE2e, LinkInAFolderThatTakesNewFilesIsReplacedByTheFileItself) {
  for (const fs::path& target : {fs::path("/dev/null"), ProfilePath()}) {
    SCOPED_TRACE("link to " + target.string());
    TempDir dir;
    e2e::OpenToEveryone(dir.path());
    fs::path id = dir.path() / "pelu.ID";
    fs::create_symlink(target, id);
    PtySession s(In(dir.path()));
    ASSERT_NO_FATAL_FAILURE(Write(s, true));
    EXPECT_EQ(s.Exit().code, 0) << s.Dump();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(id)));
    EXPECT_EQ(FileBytes(id), NewContent);
    EXPECT_EQ(FileBytes(ProfilePath()), Profile);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"pelu.ID"});
  }
}

// Closed to the user: a folder it may not write, or for root a read-only mount.
TEST_P(HostileFileE2e, LinkInAFolderClosedToTheUserIsNeverWrittenThrough) {
  for (const fs::path& target : {ProfilePath(), fs::path("/dev/null")}) {
    SCOPED_TRACE("link to " + target.string());
    TempDir dir;
    std::optional<SmallDisk> disk;
    fs::path folder = dir.path();
    if (!other_ && geteuid() == 0) {
      disk.emplace(dir.path() / "disk", "size=64k");
      if (!disk->Mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here (" << disk->Problem() << ")";
      }
      folder = disk->path();
    }
    fs::path id = folder / "pelu.ID";
    fs::create_symlink(target, id);
    if (disk) {
      ASSERT_TRUE(disk->MakeReadOnly()) << disk->Problem();
    } else {
      fs::permissions(folder, fs::perms(0555));
    }
    PtySession s(In(folder));
    Write(s, true);
    e2e::ExpectReport(s, 103);
    EXPECT_EQ(FileBytes(ProfilePath()), Profile);
    EXPECT_EQ(fs::read_symlink(id), target);
    EXPECT_EQ(DirectoryEntries(folder), std::set<std::string>{"pelu.ID"});
    if (!disk) {
      fs::permissions(folder, fs::perms(0755));  // to be removed
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AsEitherUser, HostileFileE2e, ::testing::Values(User::Own, User::Other),
                         [](const ::testing::TestParamInfo<User>& info) {
                           return info.param == User::Own ? "own_user" : "unprivileged_user";
                         });

TEST(RootE2e, ReadOnlyFileIsKeptWith103EvenForRoot) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "for another user the kernel refuses already";
  }
  for (fs::perms mode : {fs::perms(0444), fs::perms(0400), fs::perms::none}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TempDir dir;
    fs::path id = dir.path() / "pelu.ID";
    WriteFileBytes(id, e2e::OldContent);
    fs::permissions(id, mode);
    SessionOptions options;
    options.arguments = {"INSTALL"};
    options.workingDirectory = dir.path().string();
    PtySession s(options);
    Write(s, true);
    e2e::ExpectReport(s, 103);
    EXPECT_EQ(fs::status(id).permissions(), mode);
    EXPECT_EQ(FileBytes(id), e2e::OldContent);
    EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"pelu.ID"});
  }
}

// Afterwards the user can still write the file in a folder of its own.
TEST(RootE2e, ReplacingAUsersFileKeepsItTheUsersWithoutSetIdBits) {
  OtherUser user;
  if (!user.Available()) {
    GTEST_SKIP() << user.Problem();
  }
  struct Case {
    mode_t before;
    mode_t after;
  };
  for (Case c : {Case{0640, 0640}, Case{06755, 0755}, Case{01666, 0666}}) {
    SCOPED_TRACE(c.before);
    TempDir dir;
    ASSERT_EQ(chown(dir.path().c_str(), OtherUser::Uid, OtherUser::Gid), 0);
    fs::permissions(dir.path(), fs::perms(0755));
    fs::path id = dir.path() / "pelu.ID";
    WriteFileBytes(id, e2e::OldContent);
    ASSERT_EQ(chown(id.c_str(), OtherUser::Uid, OtherUser::Gid), 0);
    ASSERT_EQ(chmod(id.c_str(), c.before), 0);
    SessionOptions options;
    options.arguments = {"INSTALL"};
    options.workingDirectory = dir.path().string();
    {
      PtySession root(options);
      ASSERT_NO_FATAL_FAILURE(Write(root, true));
      EXPECT_EQ(root.Exit().code, 0) << root.Dump();
    }
    struct stat status = LinkStatus(id);
    EXPECT_EQ(status.st_uid, OtherUser::Uid);
    EXPECT_EQ(status.st_gid, OtherUser::Gid);
    EXPECT_EQ(status.st_mode & 07777, c.after);
    EXPECT_EQ(FileBytes(id), NewContent);
    PtySession again(user.Run(options));
    ASSERT_NO_FATAL_FAILURE(Write(again, true));
    EXPECT_EQ(again.Exit().code, 0) << again.Dump();
    EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"pelu.ID"});
  }
}

}  // namespace
