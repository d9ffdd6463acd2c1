// Where no overwrite was decided, a pelu.ID that comes between the existence test and
// the rename is never replaced, whichever step the file system offers for that; and the
// temporary file is nobody else's to open before it is complete.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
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

const std::string Theirs = "THEIRS\r\n";

// How the file system takes a name that must be free.
struct Step {
  const char* name;
  std::vector<Fault> faults;
  Call last;             // the call before which another run's file appears
  bool unnamed = false;  // the new file has no name before it takes pelu.ID
};

const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {"link of an unnamed file", {}, Call::Linkat, true},
      {"rename without replace", {}, Call::Renameat},
      // NFS, CIFS, FUSE; an old kernel.
      {"hard link where that rename is unknown",
       {{Call::Renameat, Target::TempFile, 1, EINVAL}},
       Call::Linkat},
      {"hard link where the kernel lacks it",
       {{Call::Renameat, Target::TempFile, 1, ENOSYS}},
       Call::Linkat},
      // vfat: a second look just before a plain rename.
      {"second look where links fail too",
       {{Call::Renameat, Target::TempFile, 1, EINVAL}, {Call::Linkat, Target::TempFile, 1, EPERM}},
       Call::Fstatat},
  };
  return steps;
}

// The fakes for that step; where the step is a named file's, the file system makes no
// unnamed ones.
void InstallFor(const Step& step, file_call_faults::Hook hook = {}) {
  file_call_faults::Install(step.faults, std::move(hook));
  if (!step.unnamed) {
    file_call_faults::WithoutUnnamedFiles();
  }
}

class IdFileDecisionTest : public ::testing::Test {
 protected:
  void TearDown() override { file_call_faults::Uninstall(); }
  TempDirScope dir_;
};

TEST_F(IdFileDecisionTest, EachStepTakesAFreeNameAndLeavesNothingElse) {
  for (const Step& step : Steps()) {
    SCOPED_TRACE(step.name);
    TempDirScope dir;
    InstallFor(step);
    EXPECT_EQ(WriteSample(Overwrite::No), 0);
    EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
    struct stat status {};
    ASSERT_EQ(lstat(IdFileName, &status), 0);
    EXPECT_EQ(status.st_nlink, 1U) << "the temporary name is gone";
  }
}

TEST_F(IdFileDecisionTest, FileThatAppearsBeforeTheLastStepIsKeptAndNothingIsPending) {
  for (const Step& step : Steps()) {
    SCOPED_TRACE(step.name);
    TempDirScope dir;
    bool appeared = false;
    InstallFor(step, [&](const Record& r) {
      // The first look for pelu.ID is the existence test; another run writes after it.
      bool moment = step.last == Call::Fstatat
                        ? r.call == Call::Fstatat && r.target == Target::IdFile &&
                              file_call_faults::Count(Call::Fstatat, Target::IdFile) == 2
                        : r.call == step.last && r.target == Target::TempFile;
      if (moment && !appeared) {
        appeared = true;
        WriteFileBytes(IdFileName, Theirs);
      }
    });
    TestFolder folder;
    EXPECT_EQ(WriteIdFile(*folder, SampleLines(), Overwrite::No), WriteOutcome::NameTaken);
    EXPECT_TRUE(appeared);
    EXPECT_EQ(IoResult(*folder), 0);
    EXPECT_EQ(FileBytes(IdFileName), Theirs);
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  }
}

TEST_F(IdFileDecisionTest, FileThereAlreadyIsNeitherOpenedNorReplaced) {
  for (const char* what : {"file", "link"}) {
    SCOPED_TRACE(what);
    TempDirScope dir;
    WriteFileBytes("target", Theirs);
    if (std::string(what) == "link") {
      ASSERT_EQ(symlink("target", IdFileName), 0);
    } else {
      WriteFileBytes(IdFileName, Theirs);
    }
    file_call_faults::Install();
    EXPECT_EQ(WriteSample(Overwrite::No), -1);
    EXPECT_EQ(file_call_faults::Count(Call::OpenAt, Target::IdFile), 0);
    EXPECT_EQ(file_call_faults::Count(Call::OpenAt, Target::TempFile), 0);
    EXPECT_EQ(FileBytes(IdFileName), Theirs);
  }
}

// Names of the temporary pattern in the folder now, and the widest mode among them.
mode_t WidestTemporaryMode() {
  mode_t widest = 0;
  for (const std::string& name : DirectoryEntries()) {
    struct stat status {};
    if (name.rfind(".pelu.ID.", 0) == 0 && lstat(name.c_str(), &status) == 0) {
      widest |= status.st_mode & 07777;
    }
  }
  return widest;
}

// The replacing write, with and without a decision: until it is complete, the new file
// has no name at all, or until its mode is given one of mode 0600 whatever the umask; it gets its
// owner before its mode, and is synced with both before it takes the name.
TEST_F(IdFileDecisionTest, TemporaryFileIsTheWritersAloneUntilItIsComplete) {
  for (bool unnamed : {true, false}) {
    for (mode_t mask : {mode_t{0}, mode_t{022}}) {
      for (bool previous : {true, false}) {
        SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + ", " +
                     (previous ? "replacing a 0666 file" : "no file before") + ", umask " +
                     std::to_string(mask));
        TempDirScope dir;
        if (previous) {
          WriteFileBytes(IdFileName, OldContent);
          ASSERT_EQ(chmod(IdFileName, 0666), 0);
        }
        std::vector<Call> order;
        mode_t widest = 0;
        bool modeGiven = false;
        file_call_faults::Install({}, [&](const Record& r) {
          if (r.target != Target::TempFile) {
            return;
          }
          order.push_back(r.call);
          if (!modeGiven) {
            widest |= WidestTemporaryMode();
          }
          modeGiven = modeGiven || r.call == Call::Fchmod || r.call == Call::InheritAcl;
        });
        if (!unnamed) {
          file_call_faults::WithoutUnnamedFiles();
        }
        mode_t before = umask(mask);
        const std::int16_t written = WriteSample(previous ? Overwrite::Yes : Overwrite::No);
        umask(before);
        ASSERT_EQ(written, 0);
        EXPECT_EQ(widest, unnamed ? 0U : 0600U);
        EXPECT_EQ(ModeOf(IdFileName), previous ? 0666U : 0666U & ~mask);
        auto at = [&](Call call) {
          return std::find(order.begin(), order.end(), call) - order.begin();
        };
        const auto end = static_cast<std::ptrdiff_t>(order.size());
        const Call naming = unnamed ? Call::Linkat : Call::Renameat;
        if (previous || !unnamed) {
          EXPECT_LT(at(Call::Pwrite), at(Call::Fchmod));
          EXPECT_LT(at(Call::Fchmod), at(Call::Fsync));
        } else {
          EXPECT_EQ(at(Call::Fchmod), end) << "the kernel gave it the umask's mode";
        }
        EXPECT_LT(at(Call::Pwrite), at(Call::Fsync));
        EXPECT_LT(at(Call::Fsync), at(naming));
        if (geteuid() == 0 && previous) {
          EXPECT_EQ(at(Call::Fchown), end) << "the owner is the writer's already";
        }
      }
    }
  }
}

TEST_F(IdFileDecisionTest, GivenOwnerComesBeforeTheModeThatOpensTheFile) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root can give the file an owner the new one does not have";
  }
  WriteFileBytes(IdFileName, OldContent);
  ASSERT_EQ(chown(IdFileName, OtherUid, OtherGid), 0);
  ASSERT_EQ(chmod(IdFileName, 0644), 0);
  std::vector<Call> order;
  file_call_faults::Install({}, [&](const Record& r) {
    if (r.target == Target::TempFile) {
      order.push_back(r.call);
    }
  });
  ASSERT_EQ(WriteSample(), 0);
  auto at = [&](Call call) { return std::find(order.begin(), order.end(), call) - order.begin(); };
  ASSERT_NE(at(Call::Fchown), static_cast<std::ptrdiff_t>(order.size()));
  EXPECT_LT(at(Call::Pwrite), at(Call::Fchown));
  EXPECT_LT(at(Call::Fchown), at(Call::Fchmod));
  EXPECT_LT(at(Call::Fchmod), at(Call::Fsync));
  struct stat status {};
  ASSERT_EQ(lstat(IdFileName, &status), 0);
  EXPECT_EQ(status.st_uid, OtherUid);
  EXPECT_EQ(status.st_mode & 07777, 0644U);
}

}  // namespace
