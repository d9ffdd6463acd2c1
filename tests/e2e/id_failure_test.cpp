#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/temp_dir.h"
#include "e2e/form_steps.h"
#include "e2e/pty_session.h"

namespace {

using e2e::Key;
using e2e::OldContent;
using e2e::PtySession;
using e2e::SessionOptions;
using e2e::WaitForOverwriteQuestion;
namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

SessionOptions OptionsIn(const fs::path& dir) {
  SessionOptions options;
  options.arguments = {"INSTALL"};
  options.workingDirectory = dir.string();
  return options;
}

void EnterLinesAndConfirm(PtySession& session) {
  e2e::EnterLines(session, {"abc", "def", "", "ghi"});
  session.Press(Key::Enter);  // JA
}

void ExpectReport(PtySession& session, int number) {
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_TRUE(session.Exit().exited) << "signal " << session.Exit().signal;
  EXPECT_EQ(session.Exit().code, 1) << "a write error";
  EXPECT_FALSE(session.AltScreen());
  EXPECT_TRUE(session.CursorVisible());
  std::string report = "DOS-Fehler #" + std::to_string(number) + " beim Schreiben aufgetreten!";
  EXPECT_TRUE(session.ScreenContains(report)) << session.Dump();
}

// Fills the file system under dir to the last byte.
void FillUp(const fs::path& file) {
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::vector<char> block(4096, 0);
  for (std::size_t size = block.size(); size > 0;) {
    if (write(fd, block.data(), size) < 0) {
      ASSERT_EQ(errno, ENOSPC) << std::strerror(errno);
      size /= 2;
    }
  }
  close(fd);
}

// A small file system of its own, gone with the test.
class SmallDisk {
 public:
  explicit SmallDisk(fs::path where) : path_(std::move(where)) {
    fs::create_directory(path_);
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted_) {
      problem_ = std::strerror(errno);
    }
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk() {
    if (mounted_) {
      umount2(path_.c_str(), MNT_DETACH);
    }
  }
  [[nodiscard]] bool Mounted() const { return mounted_; }
  [[nodiscard]] const std::string& Problem() const { return problem_; }

 private:
  fs::path path_;
  bool mounted_ = false;
  std::string problem_;
};

TEST(IdFailureE2e, FileThatCannotBeWrittenIsReportedAs103AndLeftAsItWas) {
  struct Case {
    const char* what;
    bool directory;       // a directory of the file's name, else a read-only file
    bool unprivileged;    // as nobody; root may write a read-only file
    bool writableFolder;  // nobody may make new files beside it
  };
  for (Case c : {Case{"read-only file, folder open to the user", false, true, true},
                 Case{"read-only file, folder closed to the user", false, true, false},
                 Case{"directory of that name", true, false, true}}) {
    SCOPED_TRACE(c.what);
    TempDirScope dir;
    fs::path id = dir.path() / "pelu.ID";
    if (c.directory) {
      fs::create_directory(id);
    } else {
      WriteFileBytes(id, OldContent);
      fs::permissions(id, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    fs::permissions(dir.path(), c.writableFolder
                                    ? fs::perms::all
                                    : fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
    SessionOptions options = OptionsIn(dir.path());
    if (c.unprivileged) {
      options.uid = Nobody;
      options.gid = NoGroup;
    }
    PtySession session(options);
    EnterLinesAndConfirm(session);
    if (!c.directory) {
      ASSERT_TRUE(WaitForOverwriteQuestion(session));
      session.Press(Key::Enter);  // Schreiben
    }
    ExpectReport(session, 103);
    EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"pelu.ID"});
    if (c.directory) {
      EXPECT_TRUE(fs::is_directory(id));
      EXPECT_TRUE(DirectoryEntries(id).empty());
    } else {
      EXPECT_EQ(FileBytes(id), OldContent);
    }
  }
}

TEST(IdFailureE2e, FolderClosedToNewFilesStillTakesAWritableFileInPlace) {
  struct Case {
    const char* what;
    bool previous;  // a file of the user's own, writable
  };
  for (Case c : {Case{"writable file there", true}, Case{"no file", false}}) {
    SCOPED_TRACE(c.what);
    TempDirScope dir;
    fs::path id = dir.path() / "pelu.ID";
    if (c.previous) {
      WriteFileBytes(id, OldContent);
      ASSERT_EQ(chown(id.c_str(), Nobody, NoGroup), 0);
    }
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    SessionOptions options = OptionsIn(dir.path());
    options.uid = Nobody;
    options.gid = NoGroup;
    PtySession session(options);
    EnterLinesAndConfirm(session);
    if (c.previous) {
      ASSERT_TRUE(WaitForOverwriteQuestion(session));
      session.Press(Key::Enter);  // Schreiben
      ASSERT_TRUE(session.WaitForExit());
      EXPECT_EQ(session.Exit().code, 0);
      EXPECT_EQ(FileBytes(id).size(), 136U);
      EXPECT_EQ(FileBytes(id).substr(0, 5), "ABC  ");
      EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"pelu.ID"});
    } else {
      ExpectReport(session, 103);
      EXPECT_TRUE(DirectoryEntries(dir.path()).empty());
    }
  }
}

TEST(IdFailureE2e, FullDiskIsReportedAs101WithThePreviousFileIntact) {
  TempDirScope dir;
  fs::path where = dir.path() / "disk";
  SmallDisk disk(where);
  if (!disk.Mounted()) {
    GTEST_SKIP() << "no tmpfs can be mounted here (" << disk.Problem()
                 << "); the seam tests cover the full disk";
  }
  WriteFileBytes(where / "pelu.ID", OldContent);
  FillUp(where / "filler");
  PtySession session(OptionsIn(where));
  EnterLinesAndConfirm(session);
  ASSERT_TRUE(WaitForOverwriteQuestion(session));
  session.Press(Key::Enter);  // Schreiben
  ExpectReport(session, 101);
  EXPECT_EQ(FileBytes(where / "pelu.ID"), OldContent);
  EXPECT_EQ(DirectoryEntries(where), (std::set<std::string>{"filler", "pelu.ID"}))
      << "no temporary file left";
}

TEST(IdFailureE2e, BreakOrTerminationAtAKeyWaitLeavesTheFileUntouched) {
  enum class Where { Editor, Confirmation, OverwriteQuestion };
  struct Case {
    const char* what;
    Where where;
    bool previous;
  };
  struct Ending {
    const char* what;
    int signal;  // 0: Ctrl-C typed
    int code;
  };
  for (Case c : {Case{"editor, no file", Where::Editor, false},
                 Case{"editor, file there", Where::Editor, true},
                 Case{"confirmation", Where::Confirmation, true},
                 Case{"confirmation, no file", Where::Confirmation, false},
                 Case{"overwrite question", Where::OverwriteQuestion, true}}) {
    for (Ending e : {Ending{"Ctrl-C", 0, 255}, Ending{"SIGTERM", SIGTERM, 128 + SIGTERM},
                     Ending{"SIGHUP", SIGHUP, 128 + SIGHUP}}) {
      SCOPED_TRACE(std::string(c.what) + ", " + e.what);
      TempDirScope dir;
      fs::path id = dir.path() / "pelu.ID";
      if (c.previous) {
        WriteFileBytes(id, OldContent);
      }
      PtySession session(OptionsIn(dir.path()));
      ASSERT_TRUE(e2e::WaitForEditor(session, 1));
      session.Type("abc");
      session.Press(Key::Enter);
      session.Type("de");
      ASSERT_TRUE(session.WaitForText(30, 19, "DE"));
      if (c.where != Where::Editor) {
        session.Press(Key::Enter);
        session.Press(Key::Enter);
        session.Press(Key::Enter);
        ASSERT_TRUE(e2e::WaitForConfirmation(session));
      }
      if (c.where == Where::OverwriteQuestion) {
        session.Press(Key::Enter);  // JA
        ASSERT_TRUE(WaitForOverwriteQuestion(session));
      }
      if (e.signal == 0) {
        session.CtrlC();
      } else {
        session.Signal(e.signal);
      }
      ASSERT_TRUE(session.WaitForExit());
      EXPECT_TRUE(session.Exit().exited) << "signal " << session.Exit().signal;
      EXPECT_EQ(session.Exit().code, e.code);
      EXPECT_FALSE(session.AltScreen()) << "the terminal was given back";
      EXPECT_TRUE(session.CursorVisible());
      if (c.previous) {
        EXPECT_EQ(FileBytes(id), OldContent);
        EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"pelu.ID"});
      } else {
        EXPECT_TRUE(DirectoryEntries(dir.path()).empty());
      }
    }
  }
}

}  // namespace
