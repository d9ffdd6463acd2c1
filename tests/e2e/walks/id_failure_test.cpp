#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "e2e/harness/form_steps.h"
#include "e2e/harness/other_user.h"
#include "e2e/harness/pty_session.h"
#include "e2e/harness/small_disk.h"
#include "support/temp_dir.h"

namespace {

using e2e::Key;
using e2e::Line;
using e2e::OldContent;
using e2e::OtherUser;
using e2e::PtySession;
using e2e::SessionOptions;
using e2e::WaitForOverwriteQuestion;
namespace fs = std::filesystem;

const std::string NewContent = Line("ABC") + Line("DEF") + Line("") + Line("GHI");

SessionOptions OptionsIn(const fs::path& dir) {
  SessionOptions options;
  options.arguments = {"INSTALL"};
  options.workingDirectory = dir.string();
  return options;
}

// The lines typed and written, answering Schreiben where the file was there before.
void EnterLinesAndWrite(PtySession& session, bool previous) {
  e2e::EnterLines(session, {"abc", "def", "", "ghi"});
  e2e::WriteAndWaitForExit(session, previous);
}

struct Unwritable {
  const char* what;
  bool directory;       // a directory of the file's name, else a read-only file
  bool writableFolder;  // the user may make new files beside it
};

// user: the other user, or nullptr for the test's own.
void ExpectLeftAloneWith103(const Unwritable& c, const OtherUser* user) {
  SCOPED_TRACE(c.what);
  TempDir dir;
  fs::path id = dir.path() / "pelu.ID";
  if (c.directory) {
    fs::create_directory(id);
  } else {
    WriteFileBytes(id, OldContent);
    fs::permissions(id, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  if (c.writableFolder) {
    e2e::OpenToEveryone(dir.path());
  } else {
    e2e::ClosedToOthers(dir.path());
  }
  SessionOptions options = OptionsIn(dir.path());
  PtySession session(user != nullptr ? user->Run(options) : options);
  ASSERT_NO_FATAL_FAILURE(EnterLinesAndWrite(session, !c.directory));
  e2e::ExpectReport(session, 103);
  EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"pelu.ID"});
  if (c.directory) {
    EXPECT_TRUE(fs::is_directory(id));
    EXPECT_TRUE(DirectoryEntries(id).empty());
  } else {
    EXPECT_EQ(FileBytes(id), OldContent);
  }
}

// Read-only holds for root too.
TEST(IdFailureE2e, FileThatCannotBeWrittenIsReportedAs103AndLeftAsItWas) {
  for (Unwritable c : {Unwritable{"read-only file", false, true},
                       Unwritable{"directory of that name", true, true}}) {
    ExpectLeftAloneWith103(c, nullptr);
  }
}

TEST(IdFailureE2e, FileThatCannotBeWrittenIsLeftAloneForAnUnprivilegedUserToo) {
  OtherUser nobody;
  if (!nobody.Available()) {
    GTEST_SKIP() << nobody.Problem();
  }
  for (Unwritable c : {Unwritable{"read-only file, folder open to the user", false, true},
                       Unwritable{"read-only file, folder closed to the user", false, false},
                       Unwritable{"directory of that name", true, true}}) {
    ExpectLeftAloneWith103(c, &nobody);
  }
}

// Standard error that is not the terminal, a log say, gets the form's report as well, as
// --from gives it; the screen shows it as before.
TEST(IdFailureE2e, ReportReachesStandardErrorThatIsNotTheTerminal) {
  TempDir dir;
  const fs::path id = dir.path() / "pelu.ID";
  WriteFileBytes(id, OldContent);
  fs::permissions(id, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  SessionOptions options = OptionsIn(dir.path());
  options.binary = "/bin/sh";
  options.arguments = {"-c", R"(exec "$0" INSTALL 2>err)", PELU_ID_BINARY};
  PtySession session(options);
  EnterLinesAndWrite(session, true);
  e2e::ExpectReport(session, 103);
  EXPECT_EQ(FileBytes(dir.path() / "err"),
            "pelu-id: DOS-Fehler #103 beim Schreiben aufgetreten!\n");
  EXPECT_EQ(FileBytes(id), OldContent);
}

TEST(IdFailureE2e, FolderClosedToNewFilesStillTakesAWritableFileInPlace) {
  OtherUser nobody;
  if (!nobody.Available()) {
    GTEST_SKIP() << nobody.Problem();
  }
  struct Case {
    const char* what;
    bool previous;  // a file of the user's own, writable
  };
  for (Case c : {Case{"writable file there", true}, Case{"no file", false}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::path id = dir.path() / "pelu.ID";
    if (c.previous) {
      WriteFileBytes(id, OldContent);
      ASSERT_EQ(chown(id.c_str(), OtherUser::Uid, OtherUser::Gid), 0);
    }
    e2e::ClosedToOthers(dir.path());
    PtySession session(nobody.Run(OptionsIn(dir.path())));
    ASSERT_NO_FATAL_FAILURE(EnterLinesAndWrite(session, c.previous));
    if (c.previous) {
      EXPECT_EQ(session.Exit().code, 0);
      EXPECT_EQ(FileBytes(id), NewContent);
      EXPECT_EQ(DirectoryEntries(dir.path()), std::set<std::string>{"pelu.ID"});
    } else {
      e2e::ExpectReport(session, 103);
      EXPECT_TRUE(DirectoryEntries(dir.path()).empty());
    }
  }
}

// No block or no inode left: 101 where there was no file; an old file takes the new
// bytes in its own block.
TEST(IdFailureE2e, FullDiskIs101OrTheOldFileWrittenOverInPlace) {
  for (bool inodes : {false, true}) {
    for (bool previous : {false, true}) {
      SCOPED_TRACE(std::string(inodes ? "no inode left" : "no block left") +
                   (previous ? ", old file there" : ", no file"));
      TempDir dir;
      SmallDisk disk(dir.path() / "disk", "size=64k,nr_inodes=16");
      if (!disk.Mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here (" << disk.Problem()
                     << "); the seam tests cover the full disk";
      }
      fs::path id = disk.path() / "pelu.ID";
      if (previous) {
        WriteFileBytes(id, OldContent);
      }
      if (inodes) {
        disk.FillInodes();
      } else {
        disk.FillBlocks();
      }
      std::set<std::string> before = DirectoryEntries(disk.path());
      PtySession session(OptionsIn(disk.path()));
      ASSERT_NO_FATAL_FAILURE(EnterLinesAndWrite(session, previous));
      if (previous) {
        EXPECT_EQ(session.Exit().code, 0) << session.Dump();
        EXPECT_EQ(FileBytes(id), NewContent);
      } else {
        e2e::ExpectReport(session, 101);
      }
      EXPECT_EQ(DirectoryEntries(disk.path()), before) << "no temporary file left";
    }
  }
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
