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

#include "app/file_call_faults.h"
#include "app/id_file.h"
#include "app/id_file_test_support.h"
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
  void SetUp() override { IoResult(); }
  void TearDown() override { file_call_faults::Uninstall(); }

  static std::int16_t Write(Path path, file_call_faults::Hook hook = {}) {
    file_call_faults::Install(FaultsFor(path), std::move(hook));
    WriteIdFile(SampleLines());
    return IoResult();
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

TEST_F(IdFileSharingTest, LeftoversOfDeadRunsGoAndNothingElse) {
  std::set<std::string> kept = {IdFileName, "target", ".pelu.ID.Live01", ".pelu.ID.Link01",
                                ".pelu.ID.Dir001", ".pelu.ID.Fifo01",
                                // not names a run makes
                                ".pelu.ID.abc", ".pelu.ID.ABCDEFG", "pelu.ID.ABCDEF",
                                ".pelu.ID.AB-DEF", "x.pelu.ID.ABCDEF", ".pelu.ID."};
  WriteFileBytes(IdFileName, OldContent);
  WriteFileBytes("target", OldContent);
  for (const std::string& name : kept) {
    if (name.find("Link") != std::string::npos) {
      fs::create_symlink("target", name);
    } else if (name.find("Dir") != std::string::npos) {
      fs::create_directory(name);
    } else if (name.find("Fifo") != std::string::npos) {
      ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
    } else if (!fs::exists(name)) {
      WriteFileBytes(name, "someone's");
    }
  }
  int live = LockedBySomeoneElse(".pelu.ID.Live01");
  ASSERT_GE(live, 0);
  // More than one read of the directory takes.
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, ".pelu.ID.D%05d", i);
    WriteFileBytes(name, "half a file");
  }
  EXPECT_EQ(Write(Path::Replace), 0);
  close(live);
  EXPECT_EQ(DirectoryEntries(), kept);
  EXPECT_EQ(FileBytes("target"), OldContent);
  EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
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
    WriteIdFile(SampleLines());
    EXPECT_EQ(IoResult(), 0);
    EXPECT_EQ(file_call_faults::Count(Call::OpenAt, Target::TempFile), 2);
    EXPECT_FALSE(taken.empty());
    EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  }
}

TEST_F(IdFileSharingTest, TempNameTakenBySomeoneElseIsLeftAloneAndAnotherIsTried) {
  std::vector<std::string> tried;
  file_call_faults::Install({}, [&](const Record& r) {
    if (r.call == Call::OpenAt && r.target == Target::TempFile) {
      tried.push_back(r.path);
      if (tried.size() <= 2) {
        WriteFileBytes(r.path, "someone else's");
      }
    }
  });
  WriteIdFile(SampleLines());
  EXPECT_EQ(IoResult(), 0);
  ASSERT_EQ(tried.size(), 3U);
  EXPECT_NE(tried[0], tried[1]);
  EXPECT_NE(tried[1], tried[2]);
  for (const std::string& name : tried) {
    EXPECT_EQ(name.rfind(".pelu.ID.", 0), 0U) << name;
    EXPECT_EQ(name.size(), std::string(".pelu.ID.XXXXXX").size()) << name;
  }
  EXPECT_EQ(FileBytes(tried[0]), "someone else's");
  EXPECT_EQ(FileBytes(tried[1]), "someone else's");
  EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
  EXPECT_EQ(DirectoryEntries().size(), 3U);
}

}  // namespace
