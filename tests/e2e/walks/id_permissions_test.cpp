// Who may read the identification afterwards: a new pelu.ID has what a plain create in
// its folder gives (the umask, or the folder's default ACL), a replacement keeps the old
// file's owner, mode and ACL. On the temporary folder's file system and on a tmpfs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "e2e/harness/form_steps.h"
#include "e2e/harness/plain_run.h"
#include "e2e/harness/small_disk.h"
#include "support/acl_text.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The mode and ACL of a file as open(2) with O_CREAT and 0666 makes it there.
struct Access {
  mode_t mode;
  std::string acl;
  bool operator==(const Access&) const = default;
};

Access AccessOf(const fs::path& path) { return {ModeOf(path), AclOf(path.string())}; }

void PrintTo(const Access& access, std::ostream* out) {
  *out << std::oct << access.mode << std::dec << "\n" << access.acl;
}

Access PlainCreate(const fs::path& folder) {
  const fs::path path = folder / "plain";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  close(fd);
  Access access = AccessOf(path);
  fs::remove(path);
  return access;
}

class IdPermissionsE2e : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!AclToolsInstalled()) {
      GTEST_SKIP() << "setfacl and getfacl (the acl package) are not installed";
    }
    if (std::string(GetParam()) == "tmpfs") {
      if (geteuid() != 0) {
        GTEST_SKIP() << "only root mounts a tmpfs";
      }
      disk_.emplace(mountPoint_.path(), "size=1m");
      if (!disk_->Mounted()) {
        GTEST_SKIP() << disk_->Problem();
      }
      folder_ = disk_->path() / "folder";
    } else {
      folder_ = build_.path() / "folder";
    }
    fs::create_directory(folder_);
    WriteFileBytes(build_.path() / "lines", "abc\n\n\n\n");
  }

  // pelu-id --from lines into the folder under that umask.
  int Write(mode_t mask, bool overwrite) {
    e2e::SessionOptions options;
    options.arguments = {"--from", (build_.path() / "lines").string()};
    if (overwrite) {
      options.arguments.emplace_back("--overwrite");
    }
    options.workingDirectory = folder_.string();
    options.term.clear();
    mode_t before = umask(mask);
    e2e::PlainRun run = e2e::RunWithoutTerminal(options);
    umask(before);
    EXPECT_EQ(run.err, "");
    return run.status.code;
  }

  [[nodiscard]] fs::path Id() const { return folder_ / "pelu.ID"; }

  TempDir build_;
  TempDir mountPoint_;
  std::optional<SmallDisk> disk_;
  fs::path folder_;
};

TEST_P(IdPermissionsE2e, NewFileHasWhatAPlainCreateGives) {
  for (const char* defaultAcl : {"", "u:65534:rw-,g::r--,o::---", "u::rw-,g::---,o::r--"}) {
    for (mode_t mask : {mode_t{077}, mode_t{022}, mode_t{0}}) {
      SCOPED_TRACE(std::string("default ACL \"") + defaultAcl + "\", umask 0" +
                   std::to_string(mask >> 3) + std::to_string(mask & 7));
      fs::remove(Id());
      ASSERT_TRUE(SetAcl("-k", folder_.string()));
      if (*defaultAcl != '\0' && !SetAcl(std::string("-d -m ") + defaultAcl, folder_.string())) {
        GTEST_SKIP() << "the file system takes no default ACL";
      }
      mode_t before = umask(mask);
      const Access plain = PlainCreate(folder_);
      umask(before);
      ASSERT_EQ(Write(mask, false), 0);
      EXPECT_EQ(AccessOf(Id()), plain);
      EXPECT_EQ(FileBytes(Id()), e2e::Line("ABC") + e2e::Line("") + e2e::Line("") + e2e::Line(""));
    }
  }
}

// The mask is kept as the mask: the owning group that had no access gets none, and the
// user the ACL names keeps it, whatever the folder's default ACL would give a new file.
TEST_P(IdPermissionsE2e, ReplacementKeepsTheOldFilesAcl) {
  for (const char* oldAcl : {"u:65534:rw-,g::---,m::rw-", ""}) {
    for (const char* defaultAcl : {"", "u:65534:r--,g::rw-,o::rw-"}) {
      SCOPED_TRACE(std::string("old ACL \"") + oldAcl + "\", default ACL \"" + defaultAcl + "\"");
      ASSERT_TRUE(SetAcl("-k", folder_.string()));
      fs::remove(Id());
      WriteFileBytes(Id(), e2e::OldContent);
      ASSERT_EQ(chmod(Id().c_str(), 0640), 0);
      if (*oldAcl != '\0' && !SetAcl(std::string("-m ") + oldAcl, Id().string())) {
        GTEST_SKIP() << "the file system takes no ACL";
      }
      if (*defaultAcl != '\0') {
        ASSERT_TRUE(SetAcl(std::string("-d -m ") + defaultAcl, folder_.string()));
      }
      const Access old = AccessOf(Id());
      ASSERT_EQ(Write(022, true), 0);
      EXPECT_EQ(AccessOf(Id()), old);
      EXPECT_EQ(FileBytes(Id()), e2e::Line("ABC") + e2e::Line("") + e2e::Line("") + e2e::Line(""));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, IdPermissionsE2e, ::testing::Values("temp_dir", "tmpfs"));

}  // namespace
