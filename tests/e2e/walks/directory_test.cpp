// --directory DIR: pelu.ID in another folder, opened once; every step of the run is taken
// in that folder, even if its name is given to another one meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/reports/exit_codes.h"
#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::Line;
using e2e::PtySession;

constexpr char Lines[] = "lines.txt";
const std::string Written = Line("ABC") + Line("B") + Line("C") + Line("D");

class DirectoryE2e : public E2eTest {
 protected:
  void SetUp() override {
    WriteFileBytes(WorkDir() / Lines, "abc\nb\nc\nd\n");
    fs::create_directory(Target());
  }
  [[nodiscard]] fs::path Target() const { return WorkDir() / "target"; }
};

// The folder named relative to the caller's, absolute, through a link, with a slash at
// the end: --from writes there, --check and --print read there, and the input file is
// the caller's.
TEST_F(DirectoryE2e, EveryNameOfTheFolderReachesIt) {
  fs::create_directory_symlink("target", WorkDir() / "link");
  const std::vector<std::vector<std::string>> spellings = {
      {"--directory", "target"},
      {"--directory=" + Target().string()},
      {"--directory", "link"},
      {"--directory", "target/"},
  };
  for (const std::vector<std::string>& directory : spellings) {
    SCOPED_TRACE(directory.back());
    fs::remove(Target() / "pelu.ID");
    std::vector<std::string> from = directory;
    from.insert(from.end(), {"--from", Lines});
    e2e::PlainRun written = RunPlain(from);
    EXPECT_EQ(written.status.code, exit_code::Done) << written.err;
    EXPECT_EQ(FileBytes(Target() / "pelu.ID"), Written);
    EXPECT_FALSE(fs::exists(WorkDir() / "pelu.ID"));
    EXPECT_TRUE(fs::is_symlink(WorkDir() / "link"));

    std::vector<std::string> print = directory;
    print.push_back("--print");
    EXPECT_EQ(RunPlain(print).out, "ABC\nB\nC\nD\n");
    std::vector<std::string> check = directory;
    check.push_back("--check");
    EXPECT_EQ(RunPlain(check).status.code, exit_code::Done);
  }
}

TEST_F(DirectoryE2e, ReportsNameTheFileInTheFolder) {
  WriteFileBytes(Target() / "pelu.ID", Written.substr(0, 40));
  e2e::PlainRun run = RunPlain({"--check", "--directory", "target"});
  EXPECT_EQ(run.status.code, exit_code::BadInput);
  EXPECT_EQ(run.err.rfind("pelu-id: target/pelu.ID:2:7: ", 0), 0U) << run.err;

  e2e::PlainRun exists = RunPlain({"--from", Lines, "--directory", "target"});
  EXPECT_EQ(exists.status.code, exit_code::FileExists);
  EXPECT_EQ(FileBytes(Target() / "pelu.ID"), Written.substr(0, 40));
}

// A folder that is not there, or a file of that name: one line, nothing written, no
// form, and the exit code of a failed write (of an unreadable file for the readers).
TEST_F(DirectoryE2e, FolderThatCannotBeOpenedEndsTheRunAtOnce) {
  WriteFileBytes(WorkDir() / "plain", "not a folder");
  struct Case {
    std::string folder;
    const char* cause;
  };
  const Case cases[] = {{"missing", "No such file or directory"}, {"plain", "Not a directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    e2e::PlainRun from = RunPlain({"--from", Lines, "--directory", c.folder});
    EXPECT_EQ(from.status.code, exit_code::WriteError);
    EXPECT_EQ(from.err, "pelu-id: " + c.folder + ": cannot open the folder: " + c.cause + "\n");
    e2e::PlainRun check = RunPlain({"--check", "--directory", c.folder});
    EXPECT_EQ(check.status.code, exit_code::BadInput);
    EXPECT_EQ(check.err,
              "pelu-id: " + c.folder + "/pelu.ID:1:1: cannot be read: " + c.cause + "\n");

    PtySession& form = Start({"INSTALL", "--directory", c.folder});
    ASSERT_TRUE(form.WaitForExit());
    EXPECT_EQ(form.Exit().code, exit_code::WriteError);
    EXPECT_EQ(form.Output().find('\x1B'), std::string::npos) << "a form was drawn";
    EXPECT_EQ(DirectoryEntries(WorkDir()), (std::set<std::string>{Lines, "plain", "target"}));
  }
}

// The folder is opened at the start: renamed while the form is open, and its name taken
// by a new folder, it still gets the file.
TEST_F(DirectoryE2e, FormWritesIntoTheFolderOpenedAtTheStart) {
  PtySession& s = Start({"--directory", "target", "INSTALL"});
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  fs::rename(Target(), WorkDir() / "moved");
  fs::create_directory(Target());
  e2e::EnterLines(s, {"abc", "b", "c", "d"});
  ASSERT_NO_FATAL_FAILURE(e2e::WriteAndWaitForExit(s, false));
  EXPECT_EQ(s.Exit().code, exit_code::Done);
  EXPECT_EQ(FileBytes(WorkDir() / "moved" / "pelu.ID"), Written);
  EXPECT_FALSE(fs::exists(Target() / "pelu.ID"));
  EXPECT_FALSE(fs::exists(WorkDir() / "pelu.ID"));
}

TEST_F(DirectoryE2e, EditReadsAndWritesInTheFolder) {
  WriteFileBytes(Target() / "pelu.ID", Written);
  PtySession& s = Start({"--edit", "--directory", "target", "INSTALL"});
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  EXPECT_EQ(s.Text(30, 18, 3), "ABC");
  ASSERT_NO_FATAL_FAILURE(e2e::KeepLines(s));
  s.Press(Key::Enter);  // JA
  ASSERT_TRUE(e2e::WaitForOverwriteQuestion(s));
  s.Press(Key::Right);
  s.Press(Key::Enter);  // ABBRUCH
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, exit_code::Done);
  EXPECT_EQ(FileBytes(Target() / "pelu.ID"), Written);
  EXPECT_FALSE(fs::exists(WorkDir() / "pelu.ID"));
}

}  // namespace
