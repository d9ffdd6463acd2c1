// pelu-id.exe under wine as Windows users start it: through cmd.exe with its streams
// redirected, with names in any script and beyond MAX_PATH, with files that Windows
// editors save, and under the code pages of a German console.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness/form_steps.h"
#include "e2e/harness/plain_run.h"
#include "e2e/harness/pty_session.h"
#include "e2e/wine/wine_run.h"
#include "e2e/wine/wine_test.h"
#include "support/id_lines.h"
#include "support/temp_dir.h"
#include "support/utf16_text.h"

namespace {

namespace fs = std::filesystem;
using e2e::PlainRun;
using e2e::PtySession;

// GoodFromText as Notepad saves it in UTF-16 ("Unicode"), in either byte order.
std::string Utf16(bool littleEndian) {
  return Utf16File(
      u"abc def\r\nm\u00E4\u00F6\u00FC\u00DF-1\r\n0123456789abcdefghijklmnopqrstuv\r\nx  ",
      littleEndian);
}

class WineWindowsUsersE2e : public WineTest {
 protected:
  // A command line for cmd.exe, in the test's folder, in wine's console in a terminal.
  PtySession& StartCmd(const std::string& commandLine) {
    e2e::SessionOptions options = Options({"/c", commandLine});
    options.workingDirectory = WorkDir().string();
    return Start(e2e::wine::Options("cmd", options));
  }
  static std::string Program() { return e2e::wine::WindowsName(PELU_WINDOWS_BINARY); }
  static void ExpectEndedWith(PtySession& session, int code) {
    ASSERT_TRUE(session.WaitForChildExit());
    EXPECT_TRUE(session.Exit().exited) << "signal " << session.Exit().signal;
    EXPECT_EQ(session.Exit().code, code);
  }
};

// The form opens the console itself, as the Linux build opens /dev/tty: every standard
// stream may be a file.
TEST_F(WineWindowsUsersE2e, TheFormRunsWithItsStreamsRedirected) {
  WriteFileBytes(WorkDir() / "in.txt", "");
  PtySession& session = StartCmd(Program() + " INSTALL < in.txt > log.txt 2> err.txt");
  ASSERT_TRUE(e2e::WaitForEditor(session, 1, WineStartTimeout));
  e2e::EnterLines(session, {"abc", "m\xC3\xBCnchen", "", "x"});
  ASSERT_TRUE(e2e::WaitForConfirmation(session));
  session.Type("\r");
  ExpectEndedWith(session, 0);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"),
            Line("ABC") + Line("M\x9ANCHEN") + Line("") + Line("X"));
  EXPECT_EQ(FileBytes(WorkDir() / "log.txt"), "");
  EXPECT_EQ(FileBytes(WorkDir() / "err.txt"), "");
}

// Names outside the ANSI code page and a folder beyond MAX_PATH reach the file calls
// as they were given.
TEST_F(WineWindowsUsersE2e, DirectoryInAnyScriptAndBeyondMaxPath) {
  WriteFileBytes(WorkDir() / "lines.txt", GoodFromText);
  std::string deep =
      std::string(100, 'd') + "/" + std::string(100, 'e') + "/" + std::string(98, 'f');
  const std::string folders[] = {"\xC5\x81\xC3\xB3\x64\xC5\xBA", "\xE6\x97\xA5\xE6\x9C\xAC", deep};
  ASSERT_EQ(deep.size(), 300U);
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    fs::create_directories(WorkDir() / folder);
    ASSERT_GT((WorkDir() / folder).string().size(), folder.size());
    PlainRun run = RunIn(WorkDir(), {"--directory", folder, "--from", "lines.txt"});
    EXPECT_EQ(run.status.code, 0) << run.err;
    EXPECT_EQ(FileBytes(WorkDir() / folder / "pelu.ID"), GoodFromBytes);
    EXPECT_EQ(DirectoryEntries(WorkDir() / folder), std::set<std::string>{"pelu.ID"});
    PlainRun print = RunIn(WorkDir(), {"--directory", folder, "--check"});
    EXPECT_EQ(print.status.code, 0) << print.err;
  }
  EXPECT_FALSE(fs::exists(WorkDir() / "L\xC3\xB3"
                                      "dz"))
      << "the name went through the ANSI code page";
}

// UTF-8 with a byte order mark, UTF-16 in both byte orders, CR LF: the same 136 bytes.
TEST_F(WineWindowsUsersE2e, FromReadsWhatWindowsEditorsWrite) {
  const std::string texts[] = {"\xEF\xBB\xBF" + GoodFromText, Utf16(true), Utf16(false)};
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    fs::remove(WorkDir() / "pelu.ID");
    WriteFileBytes(WorkDir() / "lines.txt", text);
    PlainRun run = RunIn(WorkDir(), {"--from", "lines.txt"});
    EXPECT_EQ(run.status.code, 0) << run.err;
    EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), GoodFromBytes);
  }
  WriteFileBytes(WorkDir() / "lines.txt", Utf16(true) + "x");
  PlainRun odd = RunIn(WorkDir(), {"--from", "lines.txt", "--overwrite"});
  EXPECT_EQ(odd.status.code, 4);
  EXPECT_NE(odd.err.find("lines.txt:4:4: UTF-16 text with an odd number of bytes"),
            std::string::npos)
      << odd.err;
}

// The console takes the text wide, so umlauts show under the German code page 850, the
// PC's 437 and UTF-8 alike; to a file --print stays UTF-8.
TEST_F(WineWindowsUsersE2e, PrintAndReportsShowUmlautsUnderEveryCodePage) {
  WriteFileBytes(WorkDir() / "pelu.ID",
                 Line("M\x9ANCHEN GMBH") + Line("A") + Line("B") + Line("C"));
  // A report that names a folder with an umlaut.
  const std::string folder = "M\xC3\xBCll";
  fs::create_directory(WorkDir() / folder);
  WriteFileBytes(WorkDir() / folder / "pelu.ID",
                 Line("A") + Line("A") + Line("A") + Line("A") + "A");
  for (const char* codePage : {"850", "437", "65001"}) {
    SCOPED_TRACE(codePage);
    PtySession& session =
        StartCmd(std::string("chcp ") + codePage + " > nul & " + Program() + " --print & " +
                 Program() + " --directory " + folder + " --check");
    ASSERT_TRUE(session.WaitForChildExit());
    EXPECT_TRUE(session.WaitForScreenText("M\xC3\x9CNCHEN GMBH")) << session.RowText(1);
    EXPECT_TRUE(session.WaitForScreenText("pelu-id: " + folder + "/pelu.ID:5:1: "));
  }
  PlainRun print = RunIn(WorkDir(), {"--print"});
  EXPECT_EQ(print.out, "M\xC3\x9CNCHEN GMBH\r\nA\r\nB\r\nC\r\n");
}

// Other programs' short holds, taken by tests/e2e/wine/file_holder.c, which runs pelu-id.exe
// and says how long it took.
class WineHeldFilesE2e : public WineWindowsUsersE2e {
 protected:
  // The run's exit code and its time in milliseconds.
  // With breakProgram, a Ctrl-Break is sent half a second after the start to that copy of
  // pelu-id.exe, which the holder then runs, by tests/e2e/wine/control_event.c.
  std::pair<int, int> RunHeld(const std::string& mode, const std::string& target, int holdMs,
                              const std::string& arguments, const fs::path& breakProgram = {}) {
    const std::string program =
        breakProgram.empty() ? Program() : e2e::wine::WindowsName(breakProgram);
    std::vector<std::string> holder = {mode, target, std::to_string(holdMs),
                                       program + " " + arguments};
    if (!breakProgram.empty()) {
      holder.insert(holder.end(),
                    {"500", e2e::wine::WindowsName(PELU_WINDOWS_CONTROL_EVENT) + " 1 " + program});
    }
    e2e::SessionOptions options = Options(holder);
    options.term.clear();
    options.workingDirectory = WorkDir().string();
    options = e2e::wine::Options(PELU_WINDOWS_FILE_HOLDER, options);
    const PlainRun run =
        e2e::RunWithoutTerminal(options, WineStartTimeout, e2e::ReadUntil::ChildEnds);
    const std::size_t at = run.out.find("elapsed ");
    EXPECT_NE(at, std::string::npos) << run.out << run.err;
    return {run.status.code, at == std::string::npos ? -1 : std::stoi(run.out.substr(at + 8))};
  }
};

// A watcher that opens each new file as it appears, for 300 ms: the write waits it out,
// well within the two seconds, and leaves nothing beside.
TEST_F(WineHeldFilesE2e, AWatcherOfTheFolderIsWaitedOut) {
  WriteFileBytes(WorkDir() / "lines.txt", GoodFromText);
  const auto [code, elapsedMs] =
      RunHeld("watch", e2e::wine::WindowsName(WorkDir()), 300, "--from lines.txt");
  EXPECT_EQ(code, 0);
  EXPECT_LT(elapsedMs, 2000);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), GoodFromBytes);
  EXPECT_EQ(DirectoryEntries(WorkDir()), (std::set<std::string>{"pelu.ID", "lines.txt"}));
}

// A program that holds the existing pelu.ID for 300 ms without sharing its deletion: the
// replace waits it out, and no backup or new file is left beside.
TEST_F(WineHeldFilesE2e, AHolderOfTheOldFileIsWaitedOut) {
  WriteFileBytes(WorkDir() / "lines.txt", GoodFromText);
  WriteFileBytes(WorkDir() / "pelu.ID", OldContent);
  const auto [code, elapsedMs] = RunHeld("hold", e2e::wine::WindowsName(WorkDir() / "pelu.ID"), 300,
                                         "--from lines.txt --overwrite");
  EXPECT_EQ(code, 0);
  EXPECT_LT(elapsedMs, 2000);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), GoodFromBytes);
  EXPECT_EQ(DirectoryEntries(WorkDir()), (std::set<std::string>{"pelu.ID", "lines.txt"}));
}

// Killed while it waits for a holder of the old file, between the close of the new file
// and the replace: the old pelu.ID stands, the new file is left beside, and once that is
// a minute old the next run sweeps it and writes.
TEST_F(WineHeldFilesE2e, AKillBeforeTheReplaceLeavesTheOldFileAndALeftoverForTheSweep) {
  WriteFileBytes(WorkDir() / "lines.txt", GoodFromText);
  WriteFileBytes(WorkDir() / "pelu.ID", OldContent);
  const auto [code, elapsedMs] = RunHeld("kill", e2e::wine::WindowsName(WorkDir() / "pelu.ID"),
                                         1000, "--from lines.txt --overwrite");
  EXPECT_EQ(code, 9) << "not killed";
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), OldContent);
  std::set<std::string> entries = DirectoryEntries(WorkDir());
  entries.erase("pelu.ID");
  entries.erase("lines.txt");
  ASSERT_EQ(entries.size(), 1U) << "no new file beside";
  const fs::path leftover = WorkDir() / *entries.begin();
  EXPECT_EQ(leftover.filename().string().rfind(".pelu.ID.", 0), 0U) << leftover;
  EXPECT_EQ(FileBytes(leftover), GoodFromBytes);
  fs::last_write_time(leftover, fs::last_write_time(leftover) - std::chrono::minutes(2));

  PlainRun again = RunIn(WorkDir(), {"--from", "lines.txt", "--overwrite"});
  EXPECT_EQ(again.status.code, 0) << again.err;
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), GoodFromBytes);
  EXPECT_EQ(DirectoryEntries(WorkDir()), (std::set<std::string>{"pelu.ID", "lines.txt"}));
}

// A Ctrl-Break while the replace waits for a holder ends the wait: the run ends at once,
// not after the retries' four seconds, and the old file stands. (Wine ends it with 0
// where Windows gives STATUS_CONTROL_C_EXIT.)
TEST_F(WineHeldFilesE2e, ABreakEndsTheWaitForAHolder) {
  TempDir programDir;
  const fs::path program = programDir.path() / "pelu-id.exe";
  fs::copy_file(PELU_WINDOWS_BINARY, program);
  WriteFileBytes(WorkDir() / "lines.txt", GoodFromText);
  WriteFileBytes(WorkDir() / "pelu.ID", OldContent);
  const auto [code, elapsedMs] = RunHeld("hold", e2e::wine::WindowsName(WorkDir() / "pelu.ID"),
                                         8000, "--from lines.txt --overwrite", program);
  EXPECT_NE(code, 1) << "not ended by the break";
  EXPECT_GT(elapsedMs, 500) << "ended before the break";
  EXPECT_LT(elapsedMs, 2500) << "the break did not end the wait";
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), OldContent);
  EXPECT_EQ(DirectoryEntries(WorkDir()), (std::set<std::string>{"pelu.ID", "lines.txt"}));
}

// A hold that outlasts the two seconds: the old file stands, the report names it, and the
// new file does not stay beside.
TEST_F(WineHeldFilesE2e, AHoldBeyondTheWaitIsReportedWithTheFilesName) {
  WriteFileBytes(WorkDir() / "lines.txt", GoodFromText);
  WriteFileBytes(WorkDir() / "pelu.ID", OldContent);
  e2e::SessionOptions options = Options({"hold", e2e::wine::WindowsName(WorkDir() / "pelu.ID"),
                                         "4000", Program() + " --from lines.txt --overwrite"});
  options.term.clear();
  options.workingDirectory = WorkDir().string();
  const PlainRun run =
      e2e::RunWithoutTerminal(e2e::wine::Options(PELU_WINDOWS_FILE_HOLDER, options),
                              WineStartTimeout, e2e::ReadUntil::ChildEnds);
  EXPECT_EQ(run.status.code, 1);
  EXPECT_NE(run.err.find("DOS-Fehler #5 beim Schreiben aufgetreten!"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("pelu.ID' is held open by another program"), std::string::npos) << run.err;
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), OldContent);
  EXPECT_EQ(DirectoryEntries(WorkDir()), (std::set<std::string>{"pelu.ID", "lines.txt"}));
}

// A read-only pelu.ID is no hold: 103 at once, the file kept.
TEST_F(WineHeldFilesE2e, AReadOnlyFileIsReportedAtOnce) {
  WriteFileBytes(WorkDir() / "lines.txt", GoodFromText);
  WriteFileBytes(WorkDir() / "pelu.ID", OldContent);
  fs::permissions(WorkDir() / "pelu.ID",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const auto [code, elapsedMs] = RunHeld("run", "-", 0, "--from lines.txt --overwrite");
  EXPECT_EQ(code, 1);
  EXPECT_LT(elapsedMs, 200);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), OldContent);
}

}  // namespace
