// pelu-id.exe under wine: the file's promises through the Windows calls, by --from with
// no terminal, on a full disk in the form too, and one walk in real tmux.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/mux_session.h"
#include "e2e/harness/plain_run.h"
#include "e2e/harness/pty_session.h"
#include "e2e/harness/small_disk.h"
#include "e2e/harness/typed_lines.h"
#include "e2e/wine/wine_run.h"
#include "e2e/wine/wine_test.h"
#include "support/id_lines.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::PlainRun;

constexpr char InputName[] = "lines.txt";

// The C runtime writes standard error in text mode, each line ending in CR LF.
std::string Unix(std::string text) {
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

class WineFileE2e : public WineTest {
 protected:
  PlainRun From(const fs::path& dir, const std::string& text, std::vector<std::string> more = {}) {
    WriteFileBytes(dir / InputName, text);
    std::vector<std::string> arguments = {"--from", InputName};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunIn(dir, arguments);
  }
  static void ExpectExit(const PlainRun& run, int code) {
    EXPECT_TRUE(run.status.exited) << "signal " << run.status.signal;
    EXPECT_EQ(run.status.code, code) << "standard error: " << run.err;
  }
};

TEST_F(WineFileE2e, AGoodFileIsStoredByteForByte) {
  PlainRun run = From(WorkDir(), GoodFromText);
  ExpectExit(run, 0);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), GoodFromBytes);
  EXPECT_EQ(DirectoryEntries(WorkDir()), (std::set<std::string>{"pelu.ID", InputName}));
  EXPECT_EQ(run.err, "");
}

// The Windows console can always draw the form: the line mode is refused, as documented.
TEST_F(WineFileE2e, PlainIsRefusedWithExitCode2) {
  PlainRun run = RunIn(WorkDir(), {"--plain"});
  ExpectExit(run, 2);
  EXPECT_EQ(Unix(run.err), "pelu-id: There is no line mode (--plain) on Windows.\n");
  EXPECT_FALSE(fs::exists(WorkDir() / "pelu.ID"));
}

// The program's own lines follow the user's interface language, which wine takes from the
// Unix locale; the fixed report stays German.
TEST_F(WineFileE2e, ReportsFollowTheUserInterfaceLanguage) {
  struct Case {
    std::string locale;
    std::string usage;
  };
  const Case cases[] = {
      {"C.UTF-8", "pelu-id: unknown option: --bogus (pelu-id --help shows the usage)\n"},
      {"de_DE.UTF-8", "pelu-id: unbekannte Option: --bogus (pelu-id --help zeigt den Aufruf)\n"},
  };
  const fs::path id = WorkDir() / "pelu.ID";
  WriteFileBytes(id, OldContent);
  fs::permissions(id, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  WriteFileBytes(WorkDir() / InputName, GoodFromText);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    auto run = [&](std::vector<std::string> arguments) {
      e2e::SessionOptions options = Options(std::move(arguments));
      options.term.clear();
      options.locale = c.locale;
      options.environment = {std::string("LOCPATH=") + PELU_TEST_LOCPATH};
      return e2e::RunWithoutTerminal(e2e::wine::Options(options), WineStartTimeout,
                                     e2e::ReadUntil::ChildEnds);
    };
    const PlainRun usage = run({"--bogus"});
    ExpectExit(usage, 64);
    EXPECT_EQ(Unix(usage.err), c.usage);
    const PlainRun failed = run({"--from", InputName, "--overwrite"});
    ExpectExit(failed, 1);
    EXPECT_EQ(Unix(failed.err), "pelu-id: DOS-Fehler #103 beim Schreiben aufgetreten!\n");
  }
}

TEST_F(WineFileE2e, ABadFileIsReportedAtItsPlaceAndNothingIsWritten) {
  PlainRun run = From(WorkDir(), std::string(33, 'A') + "\nb\nc\nd\n");
  ExpectExit(run, 4);
  EXPECT_EQ(Unix(run.err), "pelu-id: lines.txt:1:33: line longer than 32 characters\n");
  EXPECT_EQ(DirectoryEntries(WorkDir()), std::set<std::string>{InputName});
}

TEST_F(WineFileE2e, AnExistingFileIsReplacedOnlyWithOverwrite) {
  const fs::path id = WorkDir() / "pelu.ID";
  WriteFileBytes(id, OldContent);
  PlainRun kept = From(WorkDir(), GoodFromText);
  ExpectExit(kept, 5);
  EXPECT_EQ(FileBytes(id), OldContent);
  PlainRun replaced = From(WorkDir(), GoodFromText, {"--overwrite"});
  ExpectExit(replaced, 0);
  EXPECT_EQ(FileBytes(id), GoodFromBytes);
  EXPECT_EQ(DirectoryEntries(WorkDir()), (std::set<std::string>{"pelu.ID", InputName}));
}

// Read-only and a folder of that name: no file could be opened, 103, and neither is
// touched (as root wine would write a read-only file: the attribute is looked at first).
TEST_F(WineFileE2e, AReadOnlyFileOrAFolderIs103) {
  const fs::path id = WorkDir() / "pelu.ID";
  WriteFileBytes(id, OldContent);
  chmod(id.c_str(), 0444);
  PlainRun readOnly = From(WorkDir(), GoodFromText, {"--overwrite"});
  ExpectExit(readOnly, 1);
  EXPECT_EQ(Unix(readOnly.err), "pelu-id: DOS-Fehler #103 beim Schreiben aufgetreten!\n");
  EXPECT_EQ(FileBytes(id), OldContent);
  fs::remove(id);
  fs::create_directory(id);
  PlainRun folder = From(WorkDir(), GoodFromText, {"--overwrite"});
  ExpectExit(folder, 1);
  EXPECT_EQ(Unix(folder.err), "pelu-id: DOS-Fehler #103 beim Schreiben aufgetreten!\n");
  EXPECT_TRUE(fs::is_directory(id));
  EXPECT_EQ(DirectoryEntries(WorkDir()), (std::set<std::string>{"pelu.ID", InputName}));
}

// A tmpfs filled to its last block, seen by wine as a folder of drive Z:.
TEST_F(WineFileE2e, AFullDiskIsDosError101InTheFormAndWithFrom) {
  SmallDisk disk(WorkDir() / "disk", "size=64k,nr_inodes=16");
  if (!disk.Mounted()) {
    GTEST_SKIP() << "no tmpfs can be mounted here (" << disk.Problem() << ")";
  }
  WriteFileBytes(disk.path() / InputName, GoodFromText);
  disk.FillBlocks();
  const std::set<std::string> before = DirectoryEntries(disk.path());
  PlainRun run = From(disk.path(), GoodFromText);
  ExpectExit(run, 1);
  EXPECT_EQ(Unix(run.err), "pelu-id: DOS-Fehler #101 beim Schreiben aufgetreten!\n");
  EXPECT_EQ(DirectoryEntries(disk.path()), before) << "no file left behind";

  e2e::SessionOptions options = Options({"INSTALL"});
  options.workingDirectory = disk.path().string();
  e2e::PtySession& session = Start(e2e::wine::Options(options));
  ASSERT_TRUE(e2e::WaitForEditor(session, 1, WineStartTimeout));
  ASSERT_NO_FATAL_FAILURE(e2e::EnterLines(session, {"voll", "", "", ""}));
  session.Press(e2e::Key::Enter);  // JA
  ASSERT_TRUE(session.WaitForChildExit());
  EXPECT_EQ(session.Exit().code, 1);
  EXPECT_TRUE(session.WaitForScreenText("DOS-Fehler #101 beim Schreiben aufgetreten!"));
  EXPECT_EQ(DirectoryEntries(disk.path()), before);
}

// --directory relative, with a backslash at the end, and as a full Windows name: the file
// lands in the folder, byte for byte, and nowhere else. A Unix symbolic link to the
// folder is reached too: wine opens a link's target whatever the flags, so the program
// never sees the reparse point that Windows refuses there (tests/app/win32).
TEST_F(WineFileE2e, DirectoryGetsTheFileInEverySpelling) {
  const fs::path target = WorkDir() / "target";
  fs::create_directory(target);
  fs::create_directory_symlink("target", WorkDir() / "link");
  const std::vector<std::string> spellings = {"target", "target\\", e2e::wine::WindowsName(target),
                                              "link"};
  for (const std::string& folder : spellings) {
    SCOPED_TRACE(folder);
    fs::remove(target / "pelu.ID");
    PlainRun run = From(WorkDir(), GoodFromText, {"--directory", folder});
    ExpectExit(run, 0);
    ASSERT_EQ(FileBytes(target / "pelu.ID").size(), 136U);
    EXPECT_EQ(FileBytes(target / "pelu.ID"), GoodFromBytes);
    EXPECT_EQ(DirectoryEntries(target), std::set<std::string>{"pelu.ID"});
    EXPECT_EQ(DirectoryEntries(WorkDir()), (std::set<std::string>{InputName, "link", "target"}));
    EXPECT_TRUE(fs::is_symlink(WorkDir() / "link"));
  }
}

// The folder's final path is taken from the handle opened at the start: a link turned to
// another folder while the form is open does not move the file.
TEST_F(WineFileE2e, DirectoryThroughALinkStaysTheFolderOpenedAtTheStart) {
  const fs::path target = WorkDir() / "target";
  const fs::path other = WorkDir() / "other";
  fs::create_directory(target);
  fs::create_directory(other);
  const fs::path link = WorkDir() / "link";
  fs::create_directory_symlink("target", link);
  e2e::SessionOptions options = Options({"--directory", "link", "INSTALL"});
  options.workingDirectory = WorkDir().string();
  e2e::PtySession& session = Start(e2e::wine::Options(options));
  ASSERT_TRUE(e2e::WaitForEditor(session, 1, WineStartTimeout));
  fs::remove(link);
  fs::create_directory_symlink("other", link);
  // Line by line, each seen before its Enter: wine's console loses a key now and then.
  const char* const lines[] = {"ABC", "B", "C", "D"};
  for (int line = 1; line <= 4; ++line) {
    ASSERT_TRUE(e2e::WaitForEditor(session, line));
    session.Type(lines[line - 1]);
    ASSERT_TRUE(session.WaitForScreenText(std::to_string(line) + ". Zeile: " + lines[line - 1]));
    session.Press(e2e::Key::Enter);
  }
  ASSERT_TRUE(e2e::WaitForConfirmation(session));
  session.Press(e2e::Key::Enter);  // JA
  ASSERT_TRUE(session.WaitForChildExit());
  EXPECT_EQ(session.Exit().code, 0);
  EXPECT_EQ(FileBytes(target / "pelu.ID"), Line("ABC") + Line("B") + Line("C") + Line("D"));
  EXPECT_TRUE(DirectoryEntries(other).empty());
}

// A folder that is not there, or a file of that name: the report, exit 1 (4 for the
// readers), nothing written, and no form.
TEST_F(WineFileE2e, AFolderThatCannotBeOpenedEndsTheRunAtOnce) {
  WriteFileBytes(WorkDir() / "plain", "not a folder");
  struct Case {
    std::string folder;
    const char* cause;
  };
  const Case cases[] = {{"missing", "No such file or directory"}, {"plain", "Not a directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    PlainRun from = From(WorkDir(), GoodFromText, {"--directory", c.folder});
    ExpectExit(from, 1);
    EXPECT_EQ(Unix(from.err),
              "pelu-id: " + c.folder + ": cannot open the folder: " + c.cause + "\n");
    PlainRun check = RunIn(WorkDir(), {"--directory", c.folder, "--check"});
    ExpectExit(check, 4);
    EXPECT_EQ(Unix(check.err),
              "pelu-id: " + c.folder + "/pelu.ID:1:1: cannot be read: " + c.cause + "\n");

    e2e::SessionOptions options = Options({"INSTALL", "--directory", c.folder});
    options.workingDirectory = WorkDir().string();
    e2e::PtySession& form = Start(e2e::wine::Options(options));
    ASSERT_TRUE(form.WaitForChildExit());
    EXPECT_EQ(form.Exit().code, 1);
    EXPECT_TRUE(form.WaitForScreenText("cannot open the folder"));
    EXPECT_FALSE(form.ScreenContains("Zeile")) << "a form was drawn";
    EXPECT_EQ(DirectoryEntries(WorkDir()), (std::set<std::string>{InputName, "plain"}));
  }
}

TEST_F(WineFileE2e, TypedLinesInTmuxAreStored) {
  if (std::string missing = e2e::MissingMultiplexer(e2e::Multiplexer::Tmux); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  const e2e::TypedCase& typed = e2e::TypedCases().front();
  e2e::MuxSession s(e2e::wine::Options(e2e::MuxOptions{.term = "tmux-256color",
                                                       .locale = typed.locale,
                                                       .arguments = {"INSTALL"},
                                                       .workingDirectory = WorkDir().string()}));
  ASSERT_TRUE(s.WaitForText(20, 21, "4. Zeile:", WineStartTimeout));
  e2e::TypeAndConfirm(s, typed);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), e2e::StoredBytes(typed));
}

}  // namespace
