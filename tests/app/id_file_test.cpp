#include "app/id_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/file_calls.h"
#include "app/temp_dir.h"

namespace {

const std::string OldContent = "OLD CONTENT\r\n";

IdLineSet SampleLines() {
  return IdLineSet{IdLine("ABC"), IdLine("0123456789012345678901234567890X"), IdLine(""),
                   IdLine("\x8E\x99\x9A\xE1")};
}

std::string SampleBytes() {
  return std::string("ABC") + std::string(29, ' ') + "\r\n" + "0123456789012345678901234567890X" +
         "\r\n" + std::string(32, ' ') + "\r\n" + "\x8E\x99\x9A\xE1" + std::string(28, ' ') +
         "\r\n";
}

// Where the write is made to fail.
enum class Step { Create, FirstWrite, SecondWrite, FileSync, FileClose, Rename, DirSync };

const char* StepName(Step step) {
  switch (step) {
    case Step::Create:
      return "create";
    case Step::FirstWrite:
      return "first write";
    case Step::SecondWrite:
      return "second write";
    case Step::FileSync:
      return "file sync";
    case Step::FileClose:
      return "file close";
    case Step::Rename:
      return "rename";
    case Step::DirSync:
      return "directory sync";
  }
  return "?";
}

// What the fake calls do; reset for every case.
struct Faults {
  bool active = false;
  Step step = Step::Create;
  int error = 0;
  bool shortWrite = false;
  int failWriteOpensOfIdFile = 0;  // errno for opening the existing file for writing
  int createExistingFirst = 0;     // that many temp names are taken by someone else
  int tempFd = -1;
  int writes = 0;
  int inPlaceOpens = 0;
  std::vector<std::string> createdNames;
};
Faults faults;

bool Failing(Step step) { return faults.active && faults.step == step; }

int FailWith(int error) {
  errno = error;
  return -1;
}

int FakeOpen(const char* path, int flags, mode_t mode) {
  bool writing = (flags & O_ACCMODE) == O_WRONLY;
  if (writing && std::string(path) == IdFileName) {
    if ((flags & O_TRUNC) != 0) {
      ++faults.inPlaceOpens;
    }
    if (faults.failWriteOpensOfIdFile != 0) {
      return FailWith(faults.failWriteOpensOfIdFile);
    }
  }
  return file_calls::SystemCalls().open(path, flags, mode);
}

int FakeOpenAt(int dirFd, const char* path, int flags, mode_t mode) {
  faults.createdNames.emplace_back(path);
  if (faults.createExistingFirst > 0) {
    --faults.createExistingFirst;
    WriteFileBytes(path, "someone else's");
  }
  if (Failing(Step::Create)) {
    return FailWith(faults.error);
  }
  int fd = file_calls::SystemCalls().openat(dirFd, path, flags, mode);
  if (fd >= 0) {
    faults.tempFd = fd;
  }
  return fd;
}

ssize_t FakeWrite(int fd, const void* bytes, size_t count) {
  ++faults.writes;
  Step step = faults.writes == 1 ? Step::FirstWrite : Step::SecondWrite;
  if (fd == faults.tempFd && Failing(step)) {
    if (faults.shortWrite) {
      return file_calls::SystemCalls().write(fd, bytes, count / 2);
    }
    return FailWith(faults.error);
  }
  return file_calls::SystemCalls().write(fd, bytes, count);
}

int FakeFsync(int fd) {
  if (Failing(fd == faults.tempFd ? Step::FileSync : Step::DirSync)) {
    return FailWith(faults.error);
  }
  return file_calls::SystemCalls().fsync(fd);
}

int FakeClose(int fd) {
  // A close that reports a failure on Linux has still let go of the descriptor.
  int result = file_calls::SystemCalls().close(fd);
  bool temp = fd == faults.tempFd;
  if (temp) {
    faults.tempFd = -1;
  }
  if (temp && Failing(Step::FileClose)) {
    return FailWith(faults.error);
  }
  return result;
}

int FakeRename(const char* from, const char* to) {
  if (Failing(Step::Rename)) {
    return FailWith(faults.error);
  }
  return file_calls::SystemCalls().rename(from, to);
}

class IdFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    faults = Faults{};
    file_calls::Calls = file_calls::SystemCalls();
    file_calls::Calls.open = FakeOpen;
    file_calls::Calls.openat = FakeOpenAt;
    file_calls::Calls.write = FakeWrite;
    file_calls::Calls.fsync = FakeFsync;
    file_calls::Calls.close = FakeClose;
    file_calls::Calls.rename = FakeRename;
    IoResult();
  }
  void TearDown() override { file_calls::Calls = file_calls::SystemCalls(); }
};

TEST_F(IdFileTest, ContentIsFourFilledLinesWithLineEnds) {
  IdFileBytes bytes = IdFileContent(SampleLines());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), SampleBytes());
}

TEST_F(IdFileTest, WritesExactly136BytesAndNothingElseInTheDirectory) {
  for (bool previous : {false, true}) {
    SCOPED_TRACE(previous ? "replacing a file" : "no file before");
    TempDirScope dir;
    faults = Faults{};
    if (previous) {
      WriteFileBytes(IdFileName, OldContent);
    }
    WriteIdFile(SampleLines());
    EXPECT_EQ(IoResult(), 0);
    EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
    EXPECT_EQ(faults.writes, 2) << "128 bytes, then the last 8 at the close";
    EXPECT_EQ(faults.inPlaceOpens, 0) << "a new file takes the name";
  }
}

TEST_F(IdFileTest, NewFileGetsThePlainCreateMode) {
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    TempDirScope dir;
    mode_t before = umask(mask);
    WriteIdFile(SampleLines());
    umask(before);
    ASSERT_EQ(IoResult(), 0);
    struct stat status {};
    ASSERT_EQ(stat(IdFileName, &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask);
  }
}

TEST_F(IdFileTest, ReplacedFileKeepsItsPermissions) {
  for (mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0666}}) {
    SCOPED_TRACE(mode);
    TempDirScope dir;
    WriteFileBytes(IdFileName, OldContent);
    ASSERT_EQ(chmod(IdFileName, mode), 0);
    mode_t before = umask(022);
    WriteIdFile(SampleLines());
    umask(before);
    ASSERT_EQ(IoResult(), 0);
    struct stat status {};
    ASSERT_EQ(stat(IdFileName, &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode);
    EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
  }
}

TEST_F(IdFileTest, EveryFailingCallReportsItsNumberAndLeavesThePreviousState) {
  struct Case {
    Step step;
    int error;
    std::int16_t number;
  };
  const Case cases[] = {
      {Step::Create, ENOSPC, 103},     {Step::Create, EIO, 103},
      {Step::FirstWrite, ENOSPC, 101}, {Step::FirstWrite, EIO, 160},
      {Step::FirstWrite, EROFS, 150},  {Step::SecondWrite, ENOSPC, 101},
      {Step::SecondWrite, EIO, 160},   {Step::SecondWrite, EROFS, 150},
      {Step::FileSync, ENOSPC, 101},   {Step::FileSync, EIO, 160},
      {Step::FileSync, EROFS, 150},    {Step::FileClose, ENOSPC, 101},
      {Step::FileClose, EIO, 160},     {Step::FileClose, EROFS, 150},
      {Step::Rename, ENOSPC, 101},     {Step::Rename, EIO, 160},
      {Step::Rename, EROFS, 150},      {Step::FirstWrite, EDQUOT, 101},
      {Step::FirstWrite, ENXIO, 152},  {Step::FirstWrite, EINVAL, 162},
      {Step::Rename, EBUSY, 5},
  };
  for (const Case& c : cases) {
    for (bool previous : {false, true}) {
      SCOPED_TRACE(std::string(StepName(c.step)) + " fails with " + std::to_string(c.error) +
                   (previous ? ", file there before" : ", no file before"));
      TempDirScope dir;
      if (previous) {
        WriteFileBytes(IdFileName, OldContent);
      }
      faults = Faults{};
      faults.active = true;
      faults.step = c.step;
      faults.error = c.error;
      WriteIdFile(SampleLines());
      EXPECT_EQ(IoResult(), c.number);
      EXPECT_EQ(IoResult(), 0) << "reading the result clears it";
      if (previous) {
        EXPECT_EQ(FileBytes(IdFileName), OldContent);
        EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
      } else {
        EXPECT_TRUE(DirectoryEntries().empty());
      }
      EXPECT_EQ(faults.tempFd, -1) << "the new file was closed";
    }
  }
}

TEST_F(IdFileTest, ShortWriteIsADiskFull) {
  for (Step step : {Step::FirstWrite, Step::SecondWrite}) {
    SCOPED_TRACE(StepName(step));
    TempDirScope dir;
    WriteFileBytes(IdFileName, OldContent);
    faults = Faults{};
    faults.active = true;
    faults.step = step;
    faults.shortWrite = true;
    WriteIdFile(SampleLines());
    EXPECT_EQ(IoResult(), 101);
    EXPECT_EQ(FileBytes(IdFileName), OldContent);
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  }
}

TEST_F(IdFileTest, FailedDirectorySyncIsReportedAfterTheNewFileTookTheName) {
  TempDirScope dir;
  WriteFileBytes(IdFileName, OldContent);
  faults.active = true;
  faults.step = Step::DirSync;
  faults.error = EIO;
  WriteIdFile(SampleLines());
  EXPECT_EQ(IoResult(), 160);
  EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
  EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
}

TEST_F(IdFileTest, FileThatCannotBeWrittenIsLeftAloneWith103) {
  struct Case {
    const char* what;
    int openError;  // 0: the real call decides
    bool directory;
  };
  for (Case c : {Case{"read-only file", EACCES, false}, Case{"read-only file system", EROFS, false},
                 Case{"directory of that name", 0, true}}) {
    SCOPED_TRACE(c.what);
    TempDirScope dir;
    if (c.directory) {
      std::filesystem::create_directory(IdFileName);
    } else {
      WriteFileBytes(IdFileName, OldContent);
    }
    faults = Faults{};
    faults.failWriteOpensOfIdFile = c.openError;
    WriteIdFile(SampleLines());
    EXPECT_EQ(IoResult(), 103);
    EXPECT_TRUE(faults.createdNames.empty()) << "no new file is made";
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
    if (c.directory) {
      EXPECT_TRUE(std::filesystem::is_directory(IdFileName));
      EXPECT_TRUE(DirectoryEntries(IdFileName).empty());
    } else {
      EXPECT_EQ(FileBytes(IdFileName), OldContent);
    }
  }
}

TEST_F(IdFileTest, DirectoryThatTakesNoNewFileGetsTheExistingFileWrittenOver) {
  struct Case {
    int createError;
    bool previous;
    int inPlaceError;
    std::int16_t number;
    bool written;
  };
  const Case cases[] = {
      {EACCES, true, 0, 0, true},         {EROFS, true, 0, 0, true},
      {EPERM, true, 0, 0, true},          {EACCES, false, 0, 103, false},
      {EACCES, true, EACCES, 103, false}, {ENOSPC, true, 0, 103, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("create fails with " + std::to_string(c.createError) +
                 (c.previous ? ", file there" : ", no file") + ", writing it over fails with " +
                 std::to_string(c.inPlaceError));
    TempDirScope dir;
    if (c.previous) {
      WriteFileBytes(IdFileName, OldContent);
    }
    faults = Faults{};
    faults.active = true;
    faults.step = Step::Create;
    faults.error = c.createError;
    if (c.inPlaceError != 0) {
      // The probe must pass; only the truncating open fails.
      file_calls::Calls.open = [](const char* path, int flags, mode_t mode) {
        if ((flags & O_TRUNC) != 0) {
          return FailWith(EACCES);
        }
        return FakeOpen(path, flags, mode);
      };
    }
    WriteIdFile(SampleLines());
    file_calls::Calls.open = FakeOpen;
    EXPECT_EQ(IoResult(), c.number);
    if (c.written) {
      EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
    } else if (c.previous) {
      EXPECT_EQ(FileBytes(IdFileName), OldContent);
    }
    EXPECT_EQ(DirectoryEntries().size(), c.previous || c.written ? 1U : 0U);
  }
}

TEST_F(IdFileTest, TempNameTakenBySomeoneElseIsLeftAloneAndAnotherIsTried) {
  TempDirScope dir;
  faults.createExistingFirst = 2;
  WriteIdFile(SampleLines());
  EXPECT_EQ(IoResult(), 0);
  ASSERT_EQ(faults.createdNames.size(), 3U);
  EXPECT_NE(faults.createdNames[0], faults.createdNames[1]);
  EXPECT_NE(faults.createdNames[1], faults.createdNames[2]);
  for (const std::string& name : faults.createdNames) {
    EXPECT_EQ(name.rfind(".pelu.ID.", 0), 0U) << name;
    EXPECT_EQ(name.size(), std::string(".pelu.ID.XXXXXX").size()) << name;
  }
  EXPECT_EQ(FileBytes(faults.createdNames[0]), "someone else's");
  EXPECT_EQ(FileBytes(faults.createdNames[1]), "someone else's");
  EXPECT_EQ(FileBytes(IdFileName), SampleBytes());
  EXPECT_EQ(DirectoryEntries().size(), 3U);
}

TEST_F(IdFileTest, ExistsOnlyForARegularFileThatOpensForReading) {
  struct Case {
    const char* what;
    bool exists;
  };
  for (Case c : {Case{"regular file", true}, Case{"empty regular file", true},
                 Case{"no file", false}, Case{"directory", false}, Case{"fifo", false},
                 Case{"dangling link", false}, Case{"unreadable", false}}) {
    SCOPED_TRACE(c.what);
    TempDirScope dir;
    std::string what = c.what;
    if (what == "regular file") {
      WriteFileBytes(IdFileName, OldContent);
    } else if (what == "empty regular file") {
      WriteFileBytes(IdFileName, "");
    } else if (what == "directory") {
      std::filesystem::create_directory(IdFileName);
    } else if (what == "fifo") {
      ASSERT_EQ(mkfifo(IdFileName, 0644), 0);  // must not wait for a writer
    } else if (what == "dangling link") {
      std::filesystem::create_symlink("nowhere", IdFileName);
    } else if (what == "unreadable") {
      WriteFileBytes(IdFileName, OldContent);
      file_calls::Calls.open = [](const char*, int, mode_t) { return FailWith(EACCES); };
    }
    EXPECT_EQ(IdFileExists(), c.exists);
    file_calls::Calls.open = FakeOpen;
  }
}

}  // namespace
