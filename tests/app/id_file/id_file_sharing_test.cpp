// Other runs in the same directory: one holding the file, one replacing it at the same
// moment, and the temporary files that killed runs leave behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/id_file/file_call_faults.h"
#include "app/id_file/id_file.h"
#include "app/id_file/id_file_test_support.h"
#include "support/temp_dir.h"

namespace {

using file_call_faults::Call;
using file_call_faults::Fault;
using file_call_faults::Record;
using file_call_faults::Target;
namespace fs = std::filesystem;

enum class Path { Replace, InPlace };

const char* Name(Path path) { return path == Path::Replace ? "replace" : "in place"; }

// For the in-place write the directory refuses every new file.
std::vector<Fault> FaultsFor(Path path) {
  if (path == Path::Replace) {
    return {};
  }
  return {{Call::OpenAt, Target::TempFile, 1, EACCES, true}};
}

// A lock as another run would take it: its own open file description.
int LockedBySomeoneElse(const char* path) {
  int fd = open(path, O_RDWR | O_CLOEXEC);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (fd >= 0 && fcntl(fd, F_OFD_SETLK, &whole) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

class IdFileSharingTest : public ::testing::Test {
 protected:
  void TearDown() override { file_call_faults::Uninstall(); }

  static std::int16_t Write(Path path, file_call_faults::Hook hook = {}) {
    file_call_faults::Install(FaultsFor(path), std::move(hook));
    return WriteSample();
  }

  TempDirScope dir_;
};

TEST_F(IdFileSharingTest, FileLockedByAnotherRunIsLeftToItWith5) {
  for (Path path : {Path::Replace, Path::InPlace}) {
    SCOPED_TRACE(Name(path));
    WriteFileBytes(IdFileName, OldContent);
    int other = LockedBySomeoneElse(IdFileName);
    ASSERT_GE(other, 0);
    EXPECT_EQ(Write(path), 5);
    close(other);
    EXPECT_EQ(FileBytes(IdFileName), OldContent);
    EXPECT_EQ(file_call_faults::Count(Call::OpenAt, Target::TempFile), 0);
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  }
}

TEST_F(IdFileSharingTest, BothPathsHoldTheLockUntilTheNewContentIsInPlace) {
  struct Moment {
    Path path;
    Call call;
    Target target;
  };
  for (Moment m : {Moment{Path::Replace, Call::Pwrite, Target::TempFile},
                   Moment{Path::Replace, Call::Renameat, Target::TempFile},
                   Moment{Path::InPlace, Call::Pwrite, Target::IdFile},
                   Moment{Path::InPlace, Call::Ftruncate, Target::IdFile},
                   Moment{Path::InPlace, Call::Fsync, Target::IdFile}}) {
    SCOPED_TRACE(std::string(Name(m.path)) + ", at " + file_call_faults::Name(m.call));
    WriteFileBytes(IdFileName, OldContent);
    int tries = 0;
    int refused = 0;
    EXPECT_EQ(Write(m.path,
                    [&](const Record& r) {
                      if (r.call == m.call && r.target == m.target) {
                        ++tries;
                        int other = LockedBySomeoneElse(IdFileName);
                        refused += other < 0 && errno == EAGAIN ? 1 : 0;
                        if (other >= 0) {
                          close(other);
                        }
                      }
                    }),
              0);
    EXPECT_GT(tries, 0);
    EXPECT_EQ(refused, tries) << "another run got the lock in the middle of the write";
    EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
  }
}

TEST_F(IdFileSharingTest, FileReplacedByAnotherRunWhileThisOneOpensItIsLeftToItWith5) {
  for (Path path : {Path::Replace, Path::InPlace}) {
    for (Call moment : {Call::OpenAt, Call::Lock}) {
      SCOPED_TRACE(std::string(Name(path)) + ", replaced before the " +
                   file_call_faults::Name(moment));
      WriteFileBytes(IdFileName, OldContent);
      bool replaced = false;
      EXPECT_EQ(Write(path,
                      [&](const Record& r) {
                        if (r.call == moment && r.target == Target::IdFile && !replaced) {
                          replaced = true;
                          WriteFileBytes("theirs", "THEIRS\r\n");
                          std::rename("theirs", IdFileName);
                        }
                      }),
                5);
      EXPECT_EQ(FileBytes(IdFileName), "THEIRS\r\n");
      EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
    }
  }
}

// The temporary file's one name: a dead run's file there goes, anything else there is
// left alone and makes the run give way; other names are never touched.
TEST_F(IdFileSharingTest, LeftoverOfADeadRunGoesAndNothingElse) {
  const char* const tempName = ".pelu.ID.new";
  struct Case {
    const char* what;  // at the temporary file's name
    std::int16_t number;
  };
  const std::set<std::string> others = {".pelu.ID.abc",  ".pelu.ID.ABCDEF", "pelu.ID.new",
                                        "x.pelu.ID.new", ".pelu.ID.",       "target"};
  for (Case c : {Case{"dead run's file", 0}, Case{"live run's file", 5}, Case{"link", 5},
                 Case{"directory", 5}, Case{"fifo", 5}}) {
    SCOPED_TRACE(c.what);
    TempDirScope dir;
    WriteFileBytes(IdFileName, OldContent);
    for (const std::string& name : others) {
      WriteFileBytes(name, "someone's");
    }
    const std::string what = c.what;
    if (what == "link") {
      fs::create_symlink("target", tempName);
    } else if (what == "directory" || what == "fifo") {
      ASSERT_TRUE(MakeSpecialFile(what, tempName));
    } else {
      WriteFileBytes(tempName, "half a file");
    }
    int live = what == "live run's file" ? LockedBySomeoneElse(tempName) : -1;
    EXPECT_EQ(Write(Path::Replace), c.number);
    if (live >= 0) {
      close(live);
    }
    std::set<std::string> expected = others;
    expected.insert(IdFileName);
    if (c.number != 0) {
      expected.insert(tempName);
    }
    EXPECT_EQ(DirectoryEntries(), expected);
    for (const std::string& name : others) {
      EXPECT_EQ(FileBytes(name), "someone's") << name;
    }
    EXPECT_EQ(FileBytes(IdFileName), c.number == 0 ? SampleBytes() : OldContent);
  }
}

TEST_F(IdFileSharingTest, NewFileTakenByAnotherRunsCleanUpIsGivenUpForAnother) {
  for (bool stillLocked : {true, false}) {
    SCOPED_TRACE(stillLocked ? "the clean-up holds it" : "the clean-up has removed it");
    std::vector<Fault> faults;
    if (stillLocked) {
      faults.push_back({Call::Lock, Target::TempFile, 1, EAGAIN});
    }
    std::string taken;
    file_call_faults::Install(faults, [&](const Record& r) {
      if (r.call == Call::Lock && r.target == Target::TempFile && taken.empty()) {
        taken = r.path;
        if (!stillLocked) {
          unlink(r.path.c_str());
        }
      }
    });
    const std::int16_t written = WriteSample();
    EXPECT_EQ(written, 0);
    EXPECT_EQ(file_call_faults::Count(Call::OpenAt, Target::TempFile), 2);
    EXPECT_FALSE(taken.empty());
    EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  }
}

TEST_F(IdFileSharingTest, TempFileMadeByAnotherRunAtTheSameMomentIsLeftToItWith5) {
  for (bool previous : {true, false}) {
    SCOPED_TRACE(previous ? "replacing a file" : "no file before");
    TempDirScope dir;
    if (previous) {
      WriteFileBytes(IdFileName, OldContent);
    }
    int theirs = -1;
    file_call_faults::Install({}, [&](const Record& r) {
      if (r.call == Call::OpenAt && r.target == Target::TempFile && theirs < 0) {
        WriteFileBytes(r.path, "THEIRS");
        theirs = LockedBySomeoneElse(r.path.c_str());
      }
    });
    EXPECT_EQ(WriteSample(), 5);
    ASSERT_GE(theirs, 0);
    close(theirs);
    EXPECT_EQ(FileBytes(".pelu.ID.new"), "THEIRS");
    EXPECT_EQ(FileBytes(IdFileName), previous ? OldContent : "");
    EXPECT_EQ(fs::exists(IdFileName), previous);
  }
}

// A crash between the hard link and the unlink of the temporary name leaves pelu.ID with
// two names; the clean-up comes first, so the file has one again before anything counts.
TEST_F(IdFileSharingTest, SecondNameLeftByACrashAfterTheLinkGoesFirst) {
  for (bool roomForANewFile : {true, false}) {
    SCOPED_TRACE(roomForANewFile ? "replaced" : "written over on a full disk");
    TempDirScope dir;
    WriteFileBytes(IdFileName, OldContent);
    ASSERT_EQ(link(IdFileName, ".pelu.ID.new"), 0);
    ino_t inode = InodeOf(IdFileName);
    std::vector<Fault> faults;
    if (!roomForANewFile) {
      faults.push_back({Call::Pwrite, Target::TempFile, 1, ENOSPC, true});
    }
    file_call_faults::Install(faults);
    EXPECT_EQ(WriteSample(), 0);
    EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
    EXPECT_EQ(InodeOf(IdFileName) == inode, !roomForANewFile);
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  }
}

}  // namespace
