// pelu-id.exe under wine: the file's promises through the Windows calls, by --from with
// no terminal, on a full disk in the form too, and one walk in real tmux.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/form_steps.h"
#include "e2e/mux_session.h"
#include "e2e/plain_run.h"
#include "e2e/pty_session.h"
#include "e2e/small_disk.h"
#include "e2e/typed_lines.h"
#include "e2e/wine/wine_run.h"
#include "support/id_lines.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::PlainRun;
using namespace std::chrono_literals;

constexpr std::chrono::milliseconds StartTimeout = 30s;
constexpr char InputName[] = "lines.txt";

// The C runtime writes standard error in text mode, each line ending in CR LF.
std::string Unix(std::string text) {
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

class WineFileE2e : public E2eTest {
 protected:
  void SetUp() override {
    if (std::string missing = e2e::wine::Missing(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
  }
  PlainRun From(const fs::path& dir, const std::string& text, std::vector<std::string> more = {}) {
    WriteFileBytes(dir / InputName, text);
    e2e::SessionOptions options = Options({"--from", InputName});
    options.arguments.insert(options.arguments.end(), more.begin(), more.end());
    options.term.clear();
    options.workingDirectory = dir.string();
    return e2e::RunWithoutTerminal(e2e::wine::Options(options), StartTimeout,
                                   e2e::ReadUntil::ChildEnds);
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

TEST_F(WineFileE2e, ABadFileIsReportedAtItsPlaceAndNothingIsWritten) {
  PlainRun run = From(WorkDir(), std::string(33, 'A') + "\nb\nc\nd\n");
  ExpectExit(run, 4);
  EXPECT_EQ(Unix(run.err), "pelu-id: lines.txt:1:33: Zeile laenger als 32 Zeichen\n");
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
  ASSERT_TRUE(e2e::WaitForEditor(session, 1, StartTimeout));
  ASSERT_NO_FATAL_FAILURE(e2e::EnterLines(session, {"voll", "", "", ""}));
  session.Press(e2e::Key::Enter);  // JA
  ASSERT_TRUE(session.WaitForChildExit());
  EXPECT_EQ(session.Exit().code, 1);
  EXPECT_TRUE(session.WaitForScreenText("DOS-Fehler #101 beim Schreiben aufgetreten!"));
  EXPECT_EQ(DirectoryEntries(disk.path()), before);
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
  ASSERT_TRUE(s.WaitForText(20, 21, "4. Zeile:", StartTimeout));
  e2e::TypeAndConfirm(s, typed);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), e2e::StoredBytes(typed));
}

}  // namespace
