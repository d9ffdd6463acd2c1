// Each call of the replacing write failing: the number it reports, and the directory as
// it was before (or, on a full disk, the old file written over in place).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/id_file/file_call_faults.h"
#include "app/id_file/id_file.h"
#include "app/id_file/id_file_test_support.h"
#include "support/temp_dir.h"

namespace {

using file_call_faults::Call;
using file_call_faults::Fault;
using file_call_faults::Target;

enum class Outcome { Before, Written };

struct Case {
  std::vector<Fault> faults;
  std::int16_t number;
  Outcome outcome;
};

std::string Describe(const Fault& fault) {
  return std::string(file_call_faults::Name(fault.call)) + " #" + std::to_string(fault.occurrence) +
         " of the " + file_call_faults::Name(fault.target) +
         (fault.error == 0 ? " writes half" : " fails with " + std::to_string(fault.error)) +
         (fault.lasting ? " and every later one" : "");
}

class IdFileFaultTest : public ::testing::TestWithParam<bool> {
 protected:
  void TearDown() override { file_call_faults::Uninstall(); }

  // previous: an old pelu.ID is there.
  static void Run(const std::vector<Fault>& faults, std::int16_t number, Outcome outcome,
                  bool previous) {
    TempDirScope dir;
    if (previous) {
      WriteFileBytes(IdFileName, OldContent);
    }
    file_call_faults::Install(faults);
    TestFolder folder;
    EXPECT_EQ(WriteIdFile(*folder, SampleLines(), Overwrite::Yes), WriteOutcome::Finished);
    EXPECT_EQ(IoResult(*folder), number);
    EXPECT_EQ(IoResult(*folder), 0) << "reading the result clears it";
    if (outcome == Outcome::Written) {
      EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
      EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
    } else if (previous) {
      EXPECT_EQ(FileBytes(IdFileName), OldContent);
      EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
    } else {
      EXPECT_TRUE(DirectoryEntries().empty());
    }
  }
};

// The same with or without an old file: no disk-full fallback is involved.
TEST_P(IdFileFaultTest, FailingCallReportsItsNumberAndLeavesTheDirectoryAsItWas) {
  const bool previous = GetParam();
  const Case cases[] = {
      {{{Call::OpenAt, Target::TempFile, 1, EIO}}, 103, Outcome::Before},
      {{{Call::OpenAt, Target::TempFile, 1, EMFILE}}, 4, Outcome::Before},
      {{{Call::OpenAt, Target::TempFile, 1, ENFILE}}, 4, Outcome::Before},
      {{{Call::Pwrite, Target::TempFile, 1, EIO}}, 160, Outcome::Before},
      {{{Call::Pwrite, Target::TempFile, 1, EROFS}}, 150, Outcome::Before},
      {{{Call::Pwrite, Target::TempFile, 1, ENXIO}}, 152, Outcome::Before},
      {{{Call::Pwrite, Target::TempFile, 1, EFBIG}}, 101, Outcome::Before},
      {{{Call::Pwrite, Target::TempFile, 1, EINVAL}}, 162, Outcome::Before},
      {{{Call::Pwrite, Target::TempFile, 1, 0}, {Call::Pwrite, Target::TempFile, 2, EIO}},
       160,
       Outcome::Before},
      {{{Call::Fsync, Target::TempFile, 1, EIO}}, 160, Outcome::Before},
      {{{Call::Fsync, Target::TempFile, 1, EROFS}}, 150, Outcome::Before},
      {{{Call::Renameat, Target::TempFile, 1, EIO}}, 160, Outcome::Before},
      {{{Call::Renameat, Target::TempFile, 1, EBUSY}}, 5, Outcome::Before},
      {{{Call::Renameat, Target::TempFile, 1, EXDEV}}, 17, Outcome::Before},
      {{{Call::Fstatat, Target::IdFile, 1, EACCES}}, 103, Outcome::Before},
      // Short writes are taken up again; the closes after the sync cannot lose anything.
      {{{Call::Pwrite, Target::TempFile, 1, 0}}, 0, Outcome::Written},
      {{{Call::Close, Target::TempFile, 1, EIO}}, 0, Outcome::Written},
      // The new file has the name; only the folder's sync failed: a number of its own, not
      // the write fault that would say the old file stands.
      {{{Call::Fsync, Target::Directory, 1, EIO}}, 170, Outcome::Written},
      {{{Call::Fsync, Target::Directory, 1, ENOSPC}}, 170, Outcome::Written},
      // A folder that cannot be synced at all.
      {{{Call::Fsync, Target::Directory, 1, EINVAL}}, 0, Outcome::Written},
      // A folder that cannot be read is not synced, but the file is written.
      {{{Call::OpenAt, Target::Directory, 1, EACCES}}, 0, Outcome::Written},
      // Nor does a failed look for a leftover stop it.
      {{{Call::Fstatat, Target::TempFile, 1, EIO}}, 0, Outcome::Written},
      // A fresh name for the new file already taken: another one is tried.
      {{{Call::Linkat, Target::TempFile, 1, EEXIST}}, 0, Outcome::Written},
      // Every time: something keeps taking them, and this run gives way.
      {{{Call::Linkat, Target::TempFile, 1, EEXIST, true}}, 5, Outcome::Before},
      // No link for an unnamed file (no /proc, no capability): a named file instead.
      {{{Call::Linkat, Target::TempFile, 1, EPERM, true}}, 0, Outcome::Written},
      // Nor does a folder that cannot be listed for leftovers.
      {{{Call::ListFolder, Target::Directory, 1, EACCES}}, 0, Outcome::Written},
      // The new file's status unknown: given up, and made again, with nothing left over.
      {{{Call::Fstat, Target::TempFile, 1, EIO}}, 0, Outcome::Written},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.faults.back()));
    Run(c.faults, c.number, c.outcome, previous);
  }
}

// No room for a new file or its content: 101 where nothing was there before; an old
// file is written over in place instead, its blocks take the new bytes.
TEST_P(IdFileFaultTest, FullDiskIs101OrTheOldFileWrittenInPlace) {
  const bool previous = GetParam();
  for (int error : {ENOSPC, EDQUOT}) {
    for (const std::vector<Fault>& faults : std::vector<std::vector<Fault>>{
             {{Call::OpenAt, Target::TempFile, 1, error}},
             {{Call::Pwrite, Target::TempFile, 1, error}},
             {{Call::Pwrite, Target::TempFile, 1, 0}, {Call::Pwrite, Target::TempFile, 2, error}},
             {{Call::Pwrite, Target::TempFile, 1, 0}, {Call::Pwrite, Target::TempFile, 2, 0, true}},
             {{Call::Fsync, Target::TempFile, 1, error}},
             {{Call::Renameat, Target::TempFile, 1, error}}}) {
      SCOPED_TRACE(Describe(faults.back()));
      Run(faults, previous ? 0 : 101, previous ? Outcome::Written : Outcome::Before, previous);
      if (previous) {
        EXPECT_EQ(file_call_faults::Count(Call::Pwrite, Target::IdFile), 1) << "in place";
      }
    }
  }
}

// A signal's handler runs without SA_RESTART: every call but close comes back with EINTR
// once, and is made again.
TEST_P(IdFileFaultTest, InterruptedCallsAreMadeAgainButNeverAClose) {
  const bool previous = GetParam();
  enum class When { Always, WithOldFile, WithoutOldFile };
  struct Moment {
    Call call;
    Target target;
    When when;
  };
  for (Moment m : {Moment{Call::OpenAt, Target::Directory, When::Always},
                   Moment{Call::Fstatat, Target::IdFile, When::Always},
                   Moment{Call::OpenAt, Target::TempFile, When::Always},
                   Moment{Call::Fstat, Target::TempFile, When::Always},
                   Moment{Call::Pwrite, Target::TempFile, When::Always},
                   Moment{Call::InheritAcl, Target::Directory, When::WithoutOldFile},
                   Moment{Call::Fchmod, Target::TempFile, When::WithOldFile},
                   Moment{Call::CopyAcl, Target::TempFile, When::WithOldFile},
                   Moment{Call::Fsync, Target::TempFile, When::Always},
                   Moment{Call::Linkat, Target::TempFile, When::Always},
                   Moment{Call::Renameat, Target::TempFile, When::Always},
                   Moment{Call::Fsync, Target::Directory, When::Always},
                   Moment{Call::OpenAt, Target::IdFile, When::WithOldFile},
                   Moment{Call::Fstat, Target::IdFile, When::WithOldFile}}) {
    if ((m.when == When::WithOldFile && !previous) ||
        (m.when == When::WithoutOldFile && previous)) {
      continue;
    }
    SCOPED_TRACE(std::string(file_call_faults::Name(m.call)) + " of the " +
                 file_call_faults::Name(m.target));
    mode_t mask = umask(022);
    Run({{m.call, m.target, 1, EINTR}}, 0, Outcome::Written, previous);
    umask(mask);
    EXPECT_GE(file_call_faults::Count(m.call, m.target), 2) << "not made again";
  }
  Run({{Call::Close, Target::TempFile, 1, EINTR}}, 0, Outcome::Written, previous);
  EXPECT_EQ(file_call_faults::Count(Call::Close, Target::TempFile), 1);
}

INSTANTIATE_TEST_SUITE_P(OldFile, IdFileFaultTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "there" : "absent";
                         });

// What only an existing file can meet.
TEST(IdFileExistingFaultTest, FileThatCannotBeOpenedOrCheckedIsLeftAloneWith103) {
  for (const Fault& fault : {Fault{Call::OpenAt, Target::IdFile, 1, EROFS},
                             Fault{Call::OpenAt, Target::IdFile, 1, ETXTBSY},
                             Fault{Call::OpenAt, Target::IdFile, 1, EACCES, true},
                             Fault{Call::Fstat, Target::IdFile, 1, EIO}}) {
    SCOPED_TRACE(Describe(fault));
    TempDirScope dir;
    WriteFileBytes(IdFileName, OldContent);
    file_call_faults::Install({fault});
    const std::int16_t written = WriteSample();
    EXPECT_EQ(written, 103);
    EXPECT_EQ(FileBytes(IdFileName), OldContent);
    EXPECT_EQ(file_call_faults::Count(Call::OpenAt, Target::TempFile), 0);
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
    file_call_faults::Uninstall();
  }
}

TEST(IdFileExistingFaultTest, NoFreeFileHandleIs4WhicheverOpenMeetsIt) {
  for (int error : {EMFILE, ENFILE}) {
    for (Target target : {Target::IdFile, Target::TempFile}) {
      SCOPED_TRACE(std::to_string(error) + " at the open of the " + file_call_faults::Name(target));
      TempDirScope dir;
      WriteFileBytes(IdFileName, OldContent);
      file_call_faults::Install({{Call::OpenAt, target, 1, error}});
      EXPECT_EQ(WriteSample(), 4);
      EXPECT_EQ(FileBytes(IdFileName), OldContent);
      EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
      file_call_faults::Uninstall();
    }
  }
}

TEST(IdFileExistingFaultTest, WriteOnlyFileIsReplacedButNotWrittenInPlace) {
  struct Case {
    int createError;  // of the new file
    std::int16_t number;
  };
  for (Case c : {Case{0, 0}, Case{EACCES, 103}, Case{ENOSPC, 101}}) {
    SCOPED_TRACE(c.createError);
    TempDirScope dir;
    WriteFileBytes(IdFileName, OldContent);
    // Opened for reading and writing fails as for a file that only its writer may write.
    std::vector<Fault> faults = {{Call::OpenAt, Target::IdFile, 1, EACCES}};
    if (c.createError != 0) {
      faults.push_back({Call::OpenAt, Target::TempFile, 1, c.createError});
    }
    file_call_faults::Install(faults);
    const std::int16_t written = WriteSample();
    EXPECT_EQ(written, c.number);
    EXPECT_EQ(FileBytes(IdFileName), c.number == 0 ? SampleBytes() : OldContent);
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
    file_call_faults::Uninstall();
  }
}

}  // namespace
