// The existing file written over where the directory takes no new file: whole, or the
// old content put back, or a report that says it could not be.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/id_file/file_call_faults.h"
#include "app/id_file/id_file.h"
#include "app/id_file/id_file_test_support.h"
#include "support/id_folder.h"
#include "support/temp_dir.h"

namespace {

using file_call_faults::Call;
using file_call_faults::Fault;
using file_call_faults::Target;

// The directory refuses every new file.
const Fault NoNewFile{Call::OpenAt, Target::TempFile, 1, EACCES, true};

// Old contents shorter than, as long as and longer than an identification.
std::string OldOfSize(std::size_t size) {
  std::string old;
  for (std::size_t i = 0; i < size; ++i) {
    old += static_cast<char>('a' + i % 26);
  }
  return old;
}

class InPlaceTest : public ::testing::Test {
 protected:
  void TearDown() override { file_call_faults::Uninstall(); }

  std::int16_t Write(const std::string& old, std::vector<Fault> faults) {
    WriteFileBytes(IdFileName, old);
    inode_ = InodeOf(IdFileName);
    faults.push_back(NoNewFile);
    file_call_faults::Install(faults);
    return WriteSample();
  }

  TempDirScope dir_;
  ino_t inode_ = 0;
};

TEST_F(InPlaceTest, OldFileOfAnySizeThatCanBePutBackBecomesExactlyTheNewBytes) {
  for (std::size_t size : {0, 23, 136, 300, 4096}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(Write(OldOfSize(size), {}), 0);
    EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
    EXPECT_EQ(InodeOf(IdFileName), inode_) << "the same file, written over";
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  }
}

TEST_F(InPlaceTest, FileTooLongToBePutBackIsNotTouched) {
  EXPECT_EQ(Write(OldOfSize(4097), {}), 103);
  EXPECT_EQ(FileBytes(IdFileName), OldOfSize(4097));
  EXPECT_EQ(file_call_faults::Count(Call::Pwrite, Target::IdFile), 0);
}

// The calls in order: pread (old content, then its end), pwrite, fsync, ftruncate,
// fsync; after a failure pwrite, ftruncate and fsync put the old content back.
TEST_F(InPlaceTest, EveryFailingCallLeavesTheOldContentOrReportsThatItIsLost) {
  struct Case {
    std::vector<Fault> faults;
    std::int16_t number;
    bool oldKept;  // else 154: the report says it could not be put back
  };
  const Case cases[] = {
      {{{Call::Pread, Target::IdFile, 1, EIO}}, 160, true},
      {{{Call::Pwrite, Target::IdFile, 1, ENOSPC}}, 101, true},
      {{{Call::Pwrite, Target::IdFile, 1, EIO, true}}, 160, true},  // nothing was written
      {{{Call::Pwrite, Target::IdFile, 1, 0}}, 0, false},           // taken up again: new
      {{{Call::Pwrite, Target::IdFile, 1, 0}, {Call::Pwrite, Target::IdFile, 2, ENOSPC}},
       101,
       true},
      {{{Call::Pwrite, Target::IdFile, 1, 0}, {Call::Pwrite, Target::IdFile, 2, EIO, true}},
       154,
       false},
      {{{Call::Fsync, Target::IdFile, 1, EIO}}, 160, true},
      {{{Call::Fsync, Target::IdFile, 1, ENOSPC}}, 101, true},
      {{{Call::Fsync, Target::IdFile, 1, EIO, true}}, 154, false},
      {{{Call::Ftruncate, Target::IdFile, 1, EIO}}, 160, true},
      {{{Call::Ftruncate, Target::IdFile, 1, EIO, true}}, 154, false},
      {{{Call::Ftruncate, Target::IdFile, 1, ENOSPC}}, 101, true},
      {{{Call::Fsync, Target::IdFile, 2, EIO}}, 160, true},
      {{{Call::Fsync, Target::IdFile, 2, ENOSPC}}, 101, true},
      {{{Call::Fsync, Target::IdFile, 2, EIO, true}}, 154, false},
      {{{Call::Pwrite, Target::IdFile, 2, EIO, true}, {Call::Fsync, Target::IdFile, 1, EIO}},
       154,
       false},
  };
  for (std::size_t size : {23, 136, 300}) {
    for (const Case& c : cases) {
      const Fault& last = c.faults.back();
      SCOPED_TRACE(std::to_string(size) + " bytes before; " + file_call_faults::Name(last.call) +
                   " #" + std::to_string(last.occurrence) +
                   (last.error == 0 ? " short" : " error " + std::to_string(last.error)) +
                   (last.lasting ? ", lasting" : ""));
      std::int16_t number = Write(OldOfSize(size), c.faults);
      EXPECT_EQ(number, c.number);
      std::string stored = FileBytes(IdFileName);
      if (c.number == 0) {
        EXPECT_EQ(stored, SampleBytes());
      } else if (c.oldKept) {
        EXPECT_EQ(stored, OldOfSize(size)) << "the old content is back";
      }
      EXPECT_EQ(InodeOf(IdFileName), inode_);
      EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
    }
  }
}

TEST_F(InPlaceTest, InterruptedCallsAreMadeAgain) {
  for (Call call : {Call::Pread, Call::Pwrite, Call::Fsync, Call::Ftruncate}) {
    SCOPED_TRACE(file_call_faults::Name(call));
    EXPECT_EQ(Write(OldOfSize(300), {{call, Target::IdFile, 1, EINTR}}), 0);
    EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
    EXPECT_EQ(InodeOf(IdFileName), inode_);
  }
}

TEST_F(InPlaceTest, FileIsNeverCutBeforeTheNewContentIsOnTheDisk) {
  ASSERT_EQ(Write(OldOfSize(300), {}), 0);
  int writes = 0;
  int syncs = 0;
  for (const file_call_faults::Record& r : file_call_faults::Log()) {
    if (r.target != Target::IdFile) {
      continue;
    }
    writes += r.call == Call::Pwrite ? 1 : 0;
    syncs += r.call == Call::Fsync ? 1 : 0;
    if (r.call == Call::Ftruncate) {
      EXPECT_EQ(writes, 1) << "one write of the new bytes before the cut";
      EXPECT_EQ(syncs, 1) << "and their sync";
    }
  }
  EXPECT_EQ(syncs, 2) << "the cut is synced as well";
}

TEST_F(InPlaceTest, DirectoryWithoutRoomForANewFileGetsTheOldOneWrittenOver) {
  WriteFileBytes(IdFileName, OldContent);
  ino_t inode = InodeOf(IdFileName);
  file_call_faults::Install({{Call::OpenAt, Target::TempFile, 1, ENOSPC, true}});
  const std::int16_t written = WriteSample();
  EXPECT_EQ(written, 0);
  EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
  EXPECT_EQ(InodeOf(IdFileName), inode);
}

TEST_F(InPlaceTest, RefusedNewFileWithoutAnOldOneIs103) {
  file_call_faults::Install({NoNewFile});
  const std::int16_t written = WriteSample();
  EXPECT_EQ(written, 103);
  EXPECT_TRUE(DirectoryEntries().empty());
}

// Written over, the file would change under every name and for its owner: only a file
// of one name and the writer's own (or any, for root) is. The create's failure stands.
TEST_F(InPlaceTest, FileOfASecondNameOrAnotherOwnerIsNeverWrittenOver) {
  struct Case {
    const char* what;
    int createError;
    std::int16_t number;
  };
  for (Case c : {Case{"hard link", EACCES, 103}, Case{"hard link", ENOSPC, 101},
                 Case{"another owner's", EACCES, 103}, Case{"another owner's", ENOSPC, 101}}) {
    const bool linked = std::string(c.what) == "hard link";
    SCOPED_TRACE(std::string(c.what) + ", create fails with " + std::to_string(c.createError));
    TempDirScope dir;
    const std::string other = OldOfSize(1892);
    WriteFileBytes(linked ? "other" : IdFileName, other);
    if (linked) {
      ASSERT_EQ(link("other", IdFileName), 0);
    }
    file_calls::Table table =
        file_call_faults::Install({{Call::OpenAt, Target::TempFile, 1, c.createError, true}});
    if (!linked) {
      // A writer that is neither the file's owner nor root.
      table.effectiveUser = [] { return static_cast<uid_t>(OtherUid - 1); };
    }
    IdFolder folder{file_calls::Calls{table}};
    OpenIdFolder(CurrentFolder, folder);
    EXPECT_EQ(WriteIdFile(folder, SampleLines(), Overwrite::Yes), WriteOutcome::Finished);
    CloseIdFolder(folder);
    EXPECT_EQ(IoResult(folder), c.number);
    EXPECT_EQ(file_call_faults::Count(Call::Pwrite, Target::IdFile), 0);
    EXPECT_EQ(FileBytes(IdFileName), other);
    if (linked) {
      EXPECT_EQ(FileBytes("other"), other);
    }
  }
}

}  // namespace
