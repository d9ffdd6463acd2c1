// Who may read the new file where the file system makes no unnamed files, and where an
// older kernel leaves the umask out of an unnamed one: still what a plain create gives,
// and a replacement still keeps the old file's ACL.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "app/id_file/file_call_faults.h"
#include "app/id_file/id_file.h"
#include "app/id_file/id_file_test_support.h"
#include "support/acl_text.h"
#include "support/temp_dir.h"

namespace {

using file_call_faults::Call;
using file_call_faults::Target;

std::string PlainCreateAcl() {
  int fd = open("plain", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  close(fd);
  std::string acl = std::to_string(ModeOf("plain")) + "\n" + AclOf("plain");
  unlink("plain");
  return acl;
}

std::string AccessOf(const char* path) { return std::to_string(ModeOf(path)) + "\n" + AclOf(path); }

// An older kernel's unnamed file on a file system without ACLs: the mode as asked, no
// umask taken from it.
int UnnamedWithoutUmask(int dirFd, mode_t mode) {
  mode_t mask = umask(0);
  int fd = file_calls::SystemCalls().openUnnamed(dirFd, mode);
  umask(mask);
  return fd;
}

int NoAclsHere(int /*dirFd*/, int /*fd*/, mode_t /*mode*/) {
  errno = EOPNOTSUPP;
  return -1;
}

class IdFileAclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!AclToolsInstalled()) {
      GTEST_SKIP() << "setfacl and getfacl (the acl package) are not installed";
    }
  }
  void TearDown() override { file_call_faults::Uninstall(); }

  TempDirScope dir_;
};

TEST_F(IdFileAclTest, NamedNewFileHasWhatAPlainCreateGives) {
  for (const char* defaultAcl : {"", "u:65534:rw-,g::r--,o::---"}) {
    for (mode_t mask : {mode_t{077}, mode_t{022}}) {
      SCOPED_TRACE(std::string("default ACL \"") + defaultAcl + "\", umask " +
                   std::to_string(mask));
      unlink(IdFileName);
      ASSERT_TRUE(SetAcl("-k", "."));
      if (*defaultAcl != '\0' && !SetAcl(std::string("-d -m ") + defaultAcl, ".")) {
        GTEST_SKIP() << "the file system takes no default ACL";
      }
      mode_t before = umask(mask);
      const std::string plain = PlainCreateAcl();
      file_call_faults::Install();
      file_call_faults::WithoutUnnamedFiles();
      EXPECT_EQ(WriteSample(Overwrite::No), 0);
      umask(before);
      EXPECT_EQ(AccessOf(IdFileName), plain);
    }
  }
}

TEST_F(IdFileAclTest, NamedReplacementKeepsTheOldFilesAcl) {
  WriteFileBytes(IdFileName, OldContent);
  ASSERT_EQ(chmod(IdFileName, 0640), 0);
  if (!SetAcl("-m u:65534:rw-,g::---,m::rw-", IdFileName)) {
    GTEST_SKIP() << "the file system takes no ACL";
  }
  ASSERT_TRUE(SetAcl("-d -m u:65534:r--,g::rw-,o::rw-", "."));
  const std::string old = AccessOf(IdFileName);
  file_call_faults::Install();
  file_call_faults::WithoutUnnamedFiles();
  EXPECT_EQ(WriteSample(), 0);
  EXPECT_EQ(AccessOf(IdFileName), old);
  EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
}

TEST_F(IdFileAclTest, UnnamedFileOfAnOlderKernelStillLosesWhatTheUmaskTakes) {
  for (mode_t mask : {mode_t{077}, mode_t{022}, mode_t{0}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    unlink(IdFileName);
    mode_t before = umask(mask);
    file_calls::Table table = file_call_faults::Install();
    table.openUnnamed = UnnamedWithoutUmask;
    table.inheritAcl = NoAclsHere;
    IdFolder folder{file_calls::Calls{table}};
    OpenIdFolder(CurrentFolder, folder);
    EXPECT_EQ(WriteIdFile(folder, SampleLines(), Overwrite::No), WriteOutcome::Finished);
    EXPECT_EQ(IoResult(folder), 0);
    CloseIdFolder(folder);
    umask(before);
    EXPECT_EQ(ModeOf(IdFileName), 0666U & ~mask);
  }
}

// An ACL that cannot be carried over: no replacement that would open the file to others.
TEST_F(IdFileAclTest, AclThatCannotBeKeptLeavesTheOldFile) {
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    TempDirScope dir;
    WriteFileBytes(IdFileName, OldContent);
    file_call_faults::Install({{Call::CopyAcl, Target::TempFile, 1, EIO}});
    if (!unnamed) {
      file_call_faults::WithoutUnnamedFiles();
    }
    EXPECT_EQ(WriteSample(), 103);
    EXPECT_EQ(FileBytes(IdFileName), OldContent);
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  }
}

}  // namespace
