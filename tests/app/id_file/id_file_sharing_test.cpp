// Other runs and other users in the same directory: a reader holding a lock, a run
// replacing the file at the same moment, and the files that killed runs leave behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/id_file/file_call_faults.h"
#include "app/id_file/id_file.h"
#include "app/id_file/id_file_temp.h"
#include "app/id_file/id_file_test_support.h"
#include "support/read_lock.h"
#include "support/temp_dir.h"

namespace {

using file_call_faults::Call;
using file_call_faults::Fault;
using file_call_faults::Record;
using file_call_faults::Target;
namespace fs = std::filesystem;

enum class Path { Unnamed, Named, InPlace };

const char* Name(Path path) {
  constexpr const char* Names[] = {"unnamed new file", "named new file", "in place"};
  return Names[static_cast<int>(path)];
}

constexpr Path AllPaths[] = {Path::Unnamed, Path::Named, Path::InPlace};

// The fakes for that path: the in-place write where the directory refuses every new file.
void InstallFor(Path path, file_call_faults::Hook hook = {}) {
  std::vector<Fault> faults;
  if (path == Path::InPlace) {
    faults.push_back({Call::OpenAt, Target::TempFile, 1, EACCES, true});
  }
  file_call_faults::Install(faults, std::move(hook));
  if (path != Path::Unnamed) {
    file_call_faults::WithoutUnnamedFiles();
  }
}

class IdFileSharingTest : public ::testing::Test {
 protected:
  void TearDown() override { file_call_faults::Uninstall(); }

  TempDirScope dir_;
};

TEST_F(IdFileSharingTest, AReaderHoldingALockHoldsUpNoWriter) {
  for (Path path : AllPaths) {
    for (const char* kind : {"ofd", "classic"}) {
      SCOPED_TRACE(std::string(Name(path)) + ", " + kind + " read lock");
      WriteFileBytes(IdFileName, OldContent);
      ReadLockHolder lock(IdFileName, kind);
      ASSERT_TRUE(lock.Locked());
      InstallFor(path);
      EXPECT_EQ(WriteSample(), 0);
      EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
      EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
    }
  }
}

// Another run's file put in place between this run's look and its open: the look is
// made again, and this run's file, written last, stands.
TEST_F(IdFileSharingTest, FileReplacedByAnotherRunWhileThisOneOpensItIsReplacedInTurn) {
  for (Path path : {Path::Unnamed, Path::Named}) {
    SCOPED_TRACE(Name(path));
    WriteFileBytes(IdFileName, OldContent);
    bool replaced = false;
    InstallFor(path, [&](const Record& r) {
      if (r.call == Call::OpenAt && r.target == Target::IdFile && !replaced) {
        replaced = true;
        WriteFileBytes("theirs", "THEIRS\r\n");
        std::rename("theirs", IdFileName);
      }
    });
    EXPECT_EQ(WriteSample(), 0);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  }
}

// Without a decision to replace, a file that appears while this run writes is the other
// run's: the link (or rename without replacing) fails, and nothing of this run stays.
TEST_F(IdFileSharingTest, FileMadeByAnotherRunBeforeTheNameIsTakenIsLeftToIt) {
  for (Path path : {Path::Unnamed, Path::Named}) {
    SCOPED_TRACE(Name(path));
    TempDirScope dir;
    const Call naming = path == Path::Unnamed ? Call::Linkat : Call::Renameat;
    InstallFor(path, [&](const Record& r) {
      if (r.call == naming && r.target == Target::TempFile && !fs::exists(IdFileName)) {
        WriteFileBytes(IdFileName, "THEIRS\r\n");
      }
    });
    EXPECT_EQ(WriteSample(Overwrite::No), -1);
    EXPECT_EQ(FileBytes(IdFileName), "THEIRS\r\n");
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  }
}

// What may stand beside pelu.ID: only a regular file of the pattern, the user's own and
// older than a live run's, goes; nothing there keeps the run from writing.
TEST_F(IdFileSharingTest, OnlyAbandonedLeftoversOfThePatternGo) {
  const std::string old = ".pelu.ID.abcXYZ012345.tmp";
  struct Case {
    std::string name;
    const char* what;  // "file", "young file", "link", "directory", "fifo", "others' file"
    bool goes;
  };
  std::vector<Case> cases = {
      {old, "file", true},
      {old, "young file", false},
      {old, "link", false},
      {old, "directory", false},
      {old, "fifo", false},
      {".pelu.ID.new", "file", false},
      {".pelu.ID.abcXYZ01234.tmp", "file", false},    // 11 random characters
      {".pelu.ID.abcXYZ0123456.tmp", "file", false},  // 13
      {".pelu.ID.abcXYZ-12345.tmp", "file", false},   // not of the alphabet
      {".pelu.ID.abcXYZ012345.TMP", "file", false},
      {"pelu.ID.abcXYZ012345.tmp", "file", false},
  };
  if (geteuid() == 0) {
    cases.push_back({old, "others' file", false});
  }
  for (Path path : AllPaths) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(Name(path)) + ": " + c.what + " " + c.name);
      TempDirScope dir;
      WriteFileBytes(IdFileName, OldContent);
      const std::string what = c.what;
      if (what == "link") {
        fs::create_symlink("nowhere", c.name);
      } else if (what == "directory" || what == "fifo") {
        ASSERT_TRUE(MakeSpecialFile(what, c.name.c_str()));
      } else {
        WriteFileBytes(c.name, "half a file");
        if (what == "others' file") {
          ASSERT_EQ(chown(c.name.c_str(), OtherUid, OtherGid), 0);
        }
      }
      InstallFor(path);
      if (what != "young file") {
        // A minute later; a change time may stand a clock tick ahead of time().
        file_call_faults::ClockAhead(temp_file::LeftoverAge + 2);
      }
      EXPECT_EQ(WriteSample(), 0);
      EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
      std::set<std::string> expected = {IdFileName};
      if (!c.goes) {
        expected.insert(c.name);
      }
      EXPECT_EQ(DirectoryEntries(), expected);
    }
  }
}

TEST(IdFileLeftoverRuleTest, AgeOwnerAndKindDecide) {
  struct Case {
    mode_t kind;
    uid_t owner;
    time_t age;
    bool abandoned;
  };
  const uid_t me = 1000;
  for (Case c : {Case{S_IFREG, me, temp_file::LeftoverAge + 1, true},
                 Case{S_IFREG, me, temp_file::LeftoverAge, false}, Case{S_IFREG, me, 0, false},
                 Case{S_IFREG, 0, 3600, false}, Case{S_IFLNK, me, 3600, false},
                 Case{S_IFDIR, me, 3600, false}, Case{S_IFIFO, me, 3600, false}}) {
    struct stat status {};
    status.st_mode = c.kind | 0600;
    status.st_uid = c.owner;
    status.st_ctime = 100000;
    EXPECT_EQ(temp_file::Abandoned(status, me, status.st_ctime + c.age), c.abandoned)
        << std::oct << c.kind << std::dec << " of " << c.owner << ", " << c.age << " s";
  }
}

TEST(IdFileLeftoverRuleTest, FreshNamesAreOfThePatternAndDiffer) {
  const file_calls::Calls calls{file_calls::SystemCalls()};
  std::set<std::string> names;
  for (int i = 0; i < 100; ++i) {
    temp_file::Name name{};
    ASSERT_EQ(temp_file::MakeName(calls, name), 0);
    EXPECT_TRUE(temp_file::IsTempName(name.data())) << name.data();
    names.insert(name.data());
  }
  EXPECT_EQ(names.size(), 100U);
}

// The interleaving that mixed two runs' files while they shared one temporary name: a
// dead run's leftover is there, one run is paused before it cleans that up, the other
// (a child process) runs up to its rename meanwhile and is held there until the first
// is about to rename too. Each keeps to its own file, and the last rename stands.
TEST_F(IdFileSharingTest, RunPausedBeforeItsCleanUpAndAnotherBeforeItsRenameKeepApart) {
  for (Path path : {Path::Unnamed, Path::Named}) {
    SCOPED_TRACE(Name(path));
    TempDirScope dir;
    WriteFileBytes(IdFileName, OldContent);
    const std::string leftover = ".pelu.ID.LeftByADead1.tmp";
    WriteFileBytes(leftover, "half a file");
    const pid_t first = getpid();
    pid_t second = -1;
    int atRename[2];
    int go[2];
    ASSERT_EQ(pipe(atRename), 0);
    ASSERT_EQ(pipe(go), 0);
    char byte = 0;
    InstallFor(path, [&](const Record& r) {
      const bool rename = r.call == Call::Renameat && r.target == Target::TempFile;
      if (getpid() != first) {
        if (rename) {
          (void)!write(atRename[1], "r", 1);
          (void)!read(go[0], &byte, 1);
        }
        return;
      }
      if (r.call == Call::Unlinkat && r.path == leftover && second < 0) {
        second = fork();
        if (second == 0) {
          IdLineSet lines = SampleLines();
          lines[0] = IdLine("OTHER");
          TestFolder folder;
          bool finished = WriteIdFile(*folder, lines, Overwrite::Yes) == WriteOutcome::Finished;
          _exit(finished ? IoResult(*folder) : 99);
        }
        (void)!read(atRename[0], &byte, 1);
      } else if (rename && second > 0) {
        (void)!write(go[1], "g", 1);
        int status = 0;
        waitpid(second, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second run";
        EXPECT_EQ(FileBytes(IdFileName).substr(0, 5), "OTHER");
      }
    });
    file_call_faults::ClockAhead(temp_file::LeftoverAge + 2);  // past the age, whatever the tick
    EXPECT_EQ(WriteSample(), 0);
    EXPECT_GT(second, 0) << "never paused before the clean-up";
    EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
    for (int fd : {atRename[0], atRename[1], go[0], go[1]}) {
      close(fd);
    }
  }
}

}  // namespace
