// pelu-id --from, --help and --version as an installer runs them: no terminal at all,
// standard input from a file or /dev/null, the output and the errors read apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/reports/exit_codes.h"
#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/pty_session.h"
#include "support/id_lines.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::Line;
using e2e::OldContent;
using e2e::PlainRun;

constexpr char InputName[] = "lines.txt";

class UnattendedE2e : public E2eTest {
 protected:
  [[nodiscard]] fs::path IdPath() const { return WorkDir() / "pelu.ID"; }
  [[nodiscard]] fs::path InputPath() const { return WorkDir() / InputName; }

  // No TERM, no terminal: nothing of the form may be needed.
  [[nodiscard]] e2e::SessionOptions Plain(std::vector<std::string> arguments) const {
    e2e::SessionOptions options = Options(std::move(arguments));
    options.term.clear();
    return options;
  }
  PlainRun From(const std::string& text, std::vector<std::string> more = {}) {
    WriteFileBytes(InputPath(), text);
    std::vector<std::string> arguments{"--from", InputPath().string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return e2e::RunWithoutTerminal(Plain(arguments));
  }
  // The file on standard input, as "-" names it.
  PlainRun FromStandardInput(const std::string& text) {
    WriteFileBytes(InputPath(), text);
    e2e::SessionOptions options =
        Plain({"-c", "exec \"$0\" --from - < \"$1\"", PELU_ID_BINARY, InputPath().string()});
    options.binary = "/bin/sh";
    return e2e::RunWithoutTerminal(options);
  }
  static void ExpectExit(const PlainRun& run, int code) {
    EXPECT_TRUE(run.status.exited) << "signal " << run.status.signal;
    EXPECT_EQ(run.status.code, code) << "standard error: " << run.err;
  }
  [[nodiscard]] std::set<std::string> Entries() const { return DirectoryEntries(WorkDir()); }
};

const std::string& GoodText = GoodFromText;
const std::string& GoodBytes = GoodFromBytes;

TEST_F(UnattendedE2e, GoodFileIsStoredAsTheFormWouldStoreIt) {
  PlainRun run = From(GoodText);
  ExpectExit(run, exit_code::Done);
  EXPECT_EQ(FileBytes(IdPath()), GoodBytes);
  EXPECT_EQ(FileBytes(IdPath()).size(), 136U);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Entries(), (std::set<std::string>{"pelu.ID", InputName}));
}

TEST_F(UnattendedE2e, DashReadsStandardInput) {
  PlainRun run = FromStandardInput(GoodText);
  ExpectExit(run, exit_code::Done);
  EXPECT_EQ(FileBytes(IdPath()), GoodBytes);
  EXPECT_EQ(run.err, "");
}

// Decomposed umlauts (NFD, as macOS gives them) are the umlauts the form stores.
TEST_F(UnattendedE2e, DecomposedUmlautsAreStoredComposed) {
  PlainRun run = From("mu\xCC\x88ller\nA\xCC\x88O\xCC\x88U\xCC\x88\n\no\xCC\x88l\n");
  ExpectExit(run, exit_code::Done);
  EXPECT_EQ(FileBytes(IdPath()),
            Line("M\x9ALLER") + Line("\x8E\x99\x9A") + Line("") + Line("\x99L"));
}

struct BadInput {
  const char* name;
  std::string text;
  const char* position;  // line:column
};

void PrintTo(const BadInput& input, std::ostream* out) { *out << input.name; }

class UnattendedBadInputE2e : public UnattendedE2e,
                              public ::testing::WithParamInterface<BadInput> {};

TEST_P(UnattendedBadInputE2e, IsReportedAtItsPlaceAndNothingIsWritten) {
  PlainRun run = From(GetParam().text);
  ExpectExit(run, exit_code::BadInput);
  EXPECT_FALSE(fs::exists(IdPath()));
  EXPECT_EQ(Entries(), std::set<std::string>{InputName});
  EXPECT_EQ(run.out, "");
  const std::string start = "pelu-id: " + InputPath().string() + ":" + GetParam().position + ": ";
  EXPECT_EQ(run.err.rfind(start, 0), 0U) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
}

const std::string Full(32, 'A');

INSTANTIATE_TEST_SUITE_P(
    Table, UnattendedBadInputE2e,
    ::testing::Values(BadInput{"accented_letter", "a\xC3\xA9\nb\nc\nd\n", "1:2"},
                      BadInput{"tab", "a\tb\nb\nc\nd\n", "1:2"},
                      BadInput{"nul", std::string("ok\nb\0c\nc\nd\n", 11), "2:2"},
                      BadInput{"delete", "a\nb\nc\nd\x7F\n", "4:2"},
                      BadInput{"control_on_line_3", "ok\nok\nabc\x01\nd", "3:4"},
                      BadInput{"carriage_return_alone", "a\rb\nb\nc\nd\n", "1:2"},
                      BadInput{"carriage_return_at_the_end", "a\nb\nc\nd\r", "4:2"},
                      // A mark is taken only at the start.
                      BadInput{"byte_order_mark_after_the_start",
                               "a\xEF\xBB\xBF"
                               "\nb\nc\nd\n",
                               "1:2"},
                      BadInput{"utf16_with_an_odd_byte_count",
                               std::string("\xFF\xFE"
                                           "a\0\n\0b\0\n\0c\0\n\0d\0\n",
                                           17),
                               "4:2"},
                      BadInput{"utf16_without_a_mark", std::string("a\0\nb\nc\nd\n", 9), "1:2"},
                      BadInput{"emoji", "a\nb\xF0\x9F\x98\x80\nc\nd\n", "2:2"},
                      BadInput{"33_characters", Full + "B\nb\nc\nd\n", "1:33"},
                      BadInput{"trailing_blanks_past_32",
                               "a\nb\n" + std::string(30, 'C') + "   \nd\n", "3:33"},
                      BadInput{"three_lines", "a\nb\nc\n", "4:1"},
                      BadInput{"empty_file", "", "1:1"},
                      BadInput{"five_lines", "a\nb\nc\nd\ne", "5:1"},
                      BadInput{"empty_fifth_line", "a\nb\nc\nd\n\n", "5:1"},
                      BadInput{"latin1_umlaut", "\xE4\nb\nc\nd\n", "1:1"},
                      BadInput{"acute_on_a_letter", "Mu\xCC\x81ller\nb\nc\nd\n", "1:2"},
                      BadInput{"diaeresis_on_e", "a\nb\nxe\xCC\x88\nd\n", "3:2"},
                      BadInput{"lone_continuation_byte", "ab\x80\nb\nc\nd\n", "1:3"},
                      BadInput{"overlong_slash", "\xC0\xAF\nb\nc\nd\n", "1:1"},
                      BadInput{"surrogate", "a\nb\nc\xED\xA0\x80\nd\n", "3:2"},
                      BadInput{"cut_off_at_the_end", "a\nb\nc\nd\xC3", "4:2"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

TEST_F(UnattendedE2e, UnreadableInputIsReportedAndNothingIsWritten) {
  for (const fs::path& input : {WorkDir() / "missing.txt", WorkDir() / "folder"}) {
    SCOPED_TRACE(input);
    fs::create_directory(WorkDir() / "folder");
    PlainRun run = e2e::RunWithoutTerminal(Plain({"--from", input.string()}));
    ExpectExit(run, exit_code::BadInput);
    EXPECT_EQ(run.err.rfind("pelu-id: " + input.string() + ":1:1: ", 0), 0U) << run.err;
    EXPECT_FALSE(fs::exists(IdPath()));
  }
}

TEST_F(UnattendedE2e, MissingFileNameOrUnknownOptionIsAMisuse) {
  const std::vector<std::vector<std::string>> misuses = {
      {"--from"}, {"--from", InputName, "--force"}, {"--from", InputName, "--overwrite", "--x"}};
  WriteFileBytes(InputPath(), GoodText);
  for (const std::vector<std::string>& arguments : misuses) {
    SCOPED_TRACE(arguments.back());
    PlainRun run = e2e::RunWithoutTerminal(Plain(arguments));
    ExpectExit(run, exit_code::Usage);
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_FALSE(fs::exists(IdPath()));
  }
}

// A name with a line end or an escape sequence, quoted as ls would show it: every report
// stays one line, and nothing in it acts on the terminal.
TEST_F(UnattendedE2e, NamesAndArgumentsInReportsAreQuotedOnOneLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string quoted;
    int code;
  };
  WriteFileBytes(InputPath(), GoodText);
  const Case cases[] = {
      {{"--from", "no\nsuch\x1b[31m"},
       "pelu-id: 'no'$'\\n''such'$'\\033''[31m':1:1: ",
       exit_code::BadInput},
      {{"--from", InputPath().string(), "--x\n\x1b[2J"},
       ": '--x'$'\\n\\033''[2J' (",
       exit_code::Usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    PlainRun run = e2e::RunWithoutTerminal(Plain(c.arguments));
    ExpectExit(run, c.code);
    EXPECT_NE(run.err.find(c.quoted), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "an escape reached the terminal";
    EXPECT_FALSE(fs::exists(IdPath()));
  }
}

TEST_F(UnattendedE2e, DirectoryOptionWritesIntoThatFolderOnly) {
  TempDir other;
  PlainRun run = From(GoodText, {"--directory", other.path().string()});
  ExpectExit(run, exit_code::Done);
  EXPECT_EQ(FileBytes(other.path() / "pelu.ID"), GoodBytes);
  EXPECT_EQ(DirectoryEntries(other.path()), std::set<std::string>{"pelu.ID"});
  EXPECT_EQ(Entries(), std::set<std::string>{InputName});
}

TEST_F(UnattendedE2e, ExistingFileIsKeptUnlessOverwriteIsGiven) {
  WriteFileBytes(IdPath(), OldContent);
  PlainRun kept = From(GoodText);
  ExpectExit(kept, exit_code::FileExists);
  EXPECT_EQ(FileBytes(IdPath()), OldContent);
  EXPECT_NE(kept.err.find("pelu.ID"), std::string::npos);
  EXPECT_EQ(kept.err.find('\n'), kept.err.size() - 1) << "one line: " << kept.err;

  PlainRun replaced = From(GoodText, {"--overwrite"});
  ExpectExit(replaced, exit_code::Done);
  EXPECT_EQ(FileBytes(IdPath()), GoodBytes);
  EXPECT_EQ(replaced.err, "");
  EXPECT_EQ(Entries(), (std::set<std::string>{"pelu.ID", InputName}));
}

TEST_F(UnattendedE2e, WriteErrorIsReportedOnStandardError) {
  fs::create_directory(IdPath());
  for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"--overwrite"}}) {
    PlainRun run = From(GoodText, more);
    ExpectExit(run, exit_code::WriteError);
    EXPECT_EQ(run.err, "pelu-id: DOS-Fehler #103 beim Schreiben aufgetreten!\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(fs::is_directory(IdPath()));
    EXPECT_EQ(Entries(), (std::set<std::string>{"pelu.ID", InputName}));
  }
}

TEST_F(UnattendedE2e, HelpNamesTheOptionsAndEveryExitCode) {
  PlainRun run = e2e::RunWithoutTerminal(Plain({"--help"}));
  ExpectExit(run, exit_code::Done);
  EXPECT_EQ(run.err, "");
  for (const char* option : {"/MONO", "INSTALL", "--from FILE", "--overwrite", "--version"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
  std::vector<std::string> lines;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) {
    lines.push_back(line);
  }
  for (const exit_code::Row& row : exit_code::Table) {
    const std::string start = "  " + std::string(exit_code::LabelOf(row).View()) + " ";
    const bool listed = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.rfind(start, 0) == 0 && line.size() >= row.meaning.size() &&
             line.compare(line.size() - row.meaning.size(), row.meaning.size(), row.meaning) == 0;
    });
    EXPECT_TRUE(listed) << "no row for " << row.code << " in:\n" << run.out;
  }
}

TEST_F(UnattendedE2e, VersionIsTheProjectVersion) {
  PlainRun run = e2e::RunWithoutTerminal(Plain({"--version"}));
  ExpectExit(run, exit_code::Done);
  EXPECT_EQ(run.out, "pelu-id " PELU_VERSION "\n");
  EXPECT_EQ(run.err, "");
}

// A copy whose stamped checksum no longer matches: every mode checks it first.
TEST_F(UnattendedE2e, DamagedProgramEndsBeforeAnythingElse) {
  const fs::path copy = DamagedProgramCopy();
  ASSERT_FALSE(copy.empty());
  WriteFileBytes(InputPath(), GoodText);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--from", InputName}, {"--help"}, {"--version"}}) {
    SCOPED_TRACE(arguments.front());
    e2e::SessionOptions options = Plain(arguments);
    options.binary = copy.string();
    PlainRun run = e2e::RunWithoutTerminal(options);
    ExpectExit(run, exit_code::Damaged);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(IdPath()));
  }
}

// Every argument that begins with -- is an option wherever it stands; an unknown one
// is a usage error and opens no form, even on a terminal.
TEST_F(UnattendedE2e, UnknownOptionsAnywhereOpenNoForm) {
  for (const char* first : {"--bogus", "--HELP"}) {
    SCOPED_TRACE(first);
    e2e::PtySession& session = Start({"INSTALL", first, "--from", InputName});
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.Exit().code, exit_code::Usage);
    EXPECT_FALSE(session.AltScreen());
    EXPECT_EQ(session.Output().find('\x1B'), std::string::npos) << session.Output();
  }
}

}  // namespace
