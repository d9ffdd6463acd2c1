#include "app/id_file/id_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/id_file/file_call_faults.h"
#include "app/id_file/id_file_test_support.h"
#include "support/temp_dir.h"

namespace {

using file_call_faults::Call;
using file_call_faults::Fault;
using file_call_faults::Target;
namespace fs = std::filesystem;

class IdFileTest : public ::testing::Test {
 protected:
  void SetUp() override { file_call_faults::Install(); }
  void TearDown() override { file_call_faults::Uninstall(); }
};

TEST_F(IdFileTest, ContentIsFourFilledLinesWithLineEnds) {
  IdFileBytes bytes = IdFileContent(SampleLines());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), SampleBytes());
}

TEST_F(IdFileTest, WritesExactly136BytesAndNothingElseInTheDirectory) {
  for (bool previous : {false, true}) {
    SCOPED_TRACE(previous ? "replacing a file" : "no file before");
    TempDirScope dir;
    if (previous) {
      WriteFileBytes(IdFileName, OldContent);
    }
    ino_t before = previous ? InodeOf(IdFileName) : 0;
    const std::int16_t written = WriteSample();
    EXPECT_EQ(written, 0);
    EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
    EXPECT_NE(InodeOf(IdFileName), before) << "a new file takes the name";
  }
}

TEST_F(IdFileTest, NewFileGetsThePlainCreateMode) {
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    TempDirScope dir;
    mode_t before = umask(mask);
    const std::int16_t written = WriteSample();
    umask(before);
    ASSERT_EQ(written, 0);
    EXPECT_EQ(ModeOf(IdFileName), 0666 & ~mask);
  }
}

TEST_F(IdFileTest, ReplacedFileKeepsOwnerGroupAndPermissionsButNoSetIdBits) {
  struct Case {
    mode_t before;
    mode_t after;
  };
  bool root = geteuid() == 0;
  for (Case c : {Case{0640, 0640}, Case{0604, 0604}, Case{0666, 0666}, Case{06755, 0755},
                 Case{02660, 0660}, Case{01644, 0644}}) {
    SCOPED_TRACE(std::to_string(c.before) + (root ? ", owned by another user" : ""));
    TempDirScope dir;
    WriteFileBytes(IdFileName, OldContent);
    if (root) {
      ASSERT_EQ(chown(IdFileName, OtherUid, OtherGid), 0);
    }
    ASSERT_EQ(chmod(IdFileName, c.before), 0);
    mode_t mask = umask(022);
    const std::int16_t written = WriteSample();
    umask(mask);
    ASSERT_EQ(written, 0);
    struct stat status {};
    ASSERT_EQ(lstat(IdFileName, &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.after);
    EXPECT_EQ(status.st_uid, root ? OtherUid : geteuid());
    EXPECT_EQ(status.st_gid, root ? OtherGid : getegid());
    EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
  }
}

TEST_F(IdFileTest, OwnerOrModeThatCannotBeGivenLeavesTheOldFileWith103) {
  for (Call call : {Call::Fchown, Call::Fchmod}) {
    SCOPED_TRACE(file_call_faults::Name(call));
    if (call == Call::Fchown && geteuid() != 0) {
      continue;  // only root can give the file an owner the new one does not have
    }
    TempDirScope dir;
    WriteFileBytes(IdFileName, OldContent);
    if (call == Call::Fchown) {
      ASSERT_EQ(chown(IdFileName, OtherUid, OtherGid), 0);
    }
    ASSERT_EQ(chmod(IdFileName, 0640), 0);  // not what a plain create gives
    file_call_faults::Install({Fault{call, Target::TempFile, 1, EPERM}});
    const std::int16_t written = WriteSample();
    EXPECT_EQ(written, 103);
    EXPECT_EQ(FileBytes(IdFileName), OldContent);
    EXPECT_EQ(ModeOf(IdFileName), 0640U);
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  }
}

TEST_F(IdFileTest, ExistsForARegularFileOrALinkWithoutOpeningAnything) {
  struct Case {
    const char* what;
    bool exists;
  };
  for (Case c :
       {Case{"regular file", true}, Case{"empty regular file", true},
        Case{"unreadable regular file", true}, Case{"link to a file", true},
        Case{"dangling link", true}, Case{"link to /dev/null", true}, Case{"no file", false},
        Case{"directory", false}, Case{"fifo", false}, Case{"socket", false}}) {
    SCOPED_TRACE(c.what);
    TempDirScope dir;
    std::string what = c.what;
    if (what == "regular file") {
      WriteFileBytes(IdFileName, OldContent);
    } else if (what == "empty regular file") {
      WriteFileBytes(IdFileName, "");
    } else if (what == "unreadable regular file") {
      WriteFileBytes(IdFileName, OldContent);
      ASSERT_EQ(chmod(IdFileName, 0), 0);
    } else if (what == "link to a file") {
      WriteFileBytes("target", OldContent);
      fs::create_symlink("target", IdFileName);
    } else if (what == "dangling link") {
      fs::create_symlink("nowhere", IdFileName);
    } else if (what == "link to /dev/null") {
      fs::create_symlink("/dev/null", IdFileName);
    } else if (what != "no file") {
      ASSERT_TRUE(MakeSpecialFile(what, IdFileName));
    }
    file_call_faults::Install();
    TestFolder folder;
    EXPECT_EQ(IdFileExists(*folder), c.exists);
    EXPECT_EQ(file_call_faults::Count(Call::OpenAt, Target::IdFile), 0);
  }
}

TEST_F(IdFileTest, SpecialFileOfThatNameIsNeverOpenedAndReportedAs103) {
  for (const char* what : {"directory", "fifo", "fifo with a reader", "socket", "device"}) {
    SCOPED_TRACE(what);
    TempDirScope dir;
    if (!MakeSpecialFile(what, IdFileName)) {
      ASSERT_EQ(std::string(what), "device") << std::strerror(errno);
      continue;  // mknod needs root
    }
    int reader = std::string(what) == "fifo with a reader"
                     ? open(IdFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                     : -1;
    struct stat before {};
    ASSERT_EQ(lstat(IdFileName, &before), 0);
    file_call_faults::Install();
    const std::int16_t written = WriteSample();
    EXPECT_EQ(written, 103);
    EXPECT_FALSE(file_call_faults::OpenedForWriting(Target::IdFile));
    EXPECT_EQ(file_call_faults::Count(Call::OpenAt, Target::TempFile), 0) << "nothing replaces it";
    struct stat after {};
    ASSERT_EQ(lstat(IdFileName, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
    if (reader >= 0) {
      char byte = 0;
      EXPECT_EQ(read(reader, &byte, 1), 0) << "nothing was written into the fifo";
      close(reader);
    }
  }
}

TEST_F(IdFileTest, FileWithoutAnyWriteBitIs103ForEveryoneAndNeverOpenedForWriting) {
  for (mode_t mode : {mode_t{0444}, mode_t{0400}, mode_t{0555}, mode_t{0}}) {
    SCOPED_TRACE(mode);
    TempDirScope dir;
    WriteFileBytes(IdFileName, OldContent);
    ASSERT_EQ(chmod(IdFileName, mode), 0);
    file_call_faults::Install();
    const std::int16_t written = WriteSample();
    EXPECT_EQ(written, 103);
    EXPECT_FALSE(file_call_faults::OpenedForWriting(Target::IdFile));
    EXPECT_EQ(ModeOf(IdFileName), mode);
    ASSERT_EQ(chmod(IdFileName, 0600), 0);
    EXPECT_EQ(FileBytes(IdFileName), OldContent);
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  }
}

TEST_F(IdFileTest, LinkIsReplacedItselfWhereANewFileMayBeMadeAndNeverWrittenThrough) {
  struct Case {
    const char* to;
    int createError;  // of the new file; 0 when the directory takes it
    std::int16_t number;
  };
  for (Case c : {Case{"target", 0, 0}, Case{"/dev/null", 0, 0}, Case{"nowhere", 0, 0},
                 Case{"target", EACCES, 103}, Case{"target", EROFS, 103},
                 Case{"/dev/null", EACCES, 103}, Case{"target", ENOSPC, 101}}) {
    SCOPED_TRACE(std::string("link to ") + c.to + ", new file refused with " +
                 std::to_string(c.createError));
    TempDirScope dir;
    WriteFileBytes("target", OldContent);
    fs::create_symlink(c.to, IdFileName);
    file_call_faults::Install();
    if (c.createError != 0) {
      file_call_faults::Install({Fault{Call::OpenAt, Target::TempFile, 1, c.createError, true}});
    }
    const std::int16_t written = WriteSample();
    EXPECT_EQ(written, c.number);
    EXPECT_FALSE(file_call_faults::OpenedForWriting(Target::IdFile));
    EXPECT_EQ(FileBytes("target"), OldContent);
    if (c.number == 0) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(IdFileName)));
      EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
    } else {
      EXPECT_EQ(fs::read_symlink(IdFileName), c.to);
    }
    EXPECT_EQ(DirectoryEntries(), (std::set<std::string>{IdFileName, "target"}));
  }
}

TEST_F(IdFileTest, FileSwappedJustBeforeItIsOpenedIsNeitherFollowedNorWaitedOn) {
  for (const char* swap : {"link", "fifo"}) {
    SCOPED_TRACE(swap);
    TempDirScope dir;
    WriteFileBytes(IdFileName, OldContent);
    WriteFileBytes("target", OldContent);
    bool swapped = false;
    file_call_faults::Install({}, [&](const file_call_faults::Record& r) {
      if (r.call == Call::OpenAt && r.target == Target::IdFile && !swapped) {
        swapped = true;
        fs::remove(IdFileName);
        if (std::string(swap) == "link") {
          fs::create_symlink("target", IdFileName);
        } else {
          mkfifo(IdFileName, 0666);
        }
      }
    });
    const std::int16_t written = WriteSample();
    EXPECT_EQ(written, 103);
    EXPECT_EQ(FileBytes("target"), OldContent);
    EXPECT_EQ(fs::symlink_status(IdFileName).type(),
              std::string(swap) == "link" ? fs::file_type::symlink : fs::file_type::fifo);
    EXPECT_EQ(DirectoryEntries(), (std::set<std::string>{IdFileName, "target"}));
  }
}

}  // namespace
