// An existing pelu.ID read back: --print, --check and --edit, as an upgrade uses them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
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

// Umlauts, the sharp s, braces, a backquote, blanks inside and at both ends.
const std::string Stored =
    Line("M\x9A\x8E\x99\xE1 {|}~ `^_") + Line("  INDENTED") + Line("") + Line(std::string(32, 'Z'));
const std::string StoredText = std::string(
                                   "M\xC3\x9C\xC3\x84\xC3\x96\xC3\x9F {|}~ `^_\n"
                                   "  INDENTED\n"
                                   "\n") +
                               std::string(32, 'Z') + "\n";

class StoredIdE2e : public E2eTest {
 protected:
  [[nodiscard]] fs::path IdPath() const { return WorkDir() / "pelu.ID"; }
};

TEST_F(StoredIdE2e, PrintGivesTheLinesInUtf8WithoutTheFilling) {
  WriteFileBytes(IdPath(), Stored);
  for (const std::string& locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    e2e::SessionOptions options = Options({"--print"});
    options.locale = locale;
    e2e::PlainRun run = e2e::RunWithoutTerminal(options);
    EXPECT_EQ(run.status.code, exit_code::Done) << run.err;
    EXPECT_EQ(run.out, StoredText);
    EXPECT_EQ(run.err, "");
  }
}

// Lines of random characters the form takes: --print's output given to --from gives
// the same 136 bytes.
TEST_F(StoredIdE2e, PrintThenFromGivesTheSameBytes) {
  std::string allowed;
  for (int ch = 0x20; ch <= 0x60; ++ch) {
    allowed += static_cast<char>(ch);
  }
  allowed += "{|}~\x8E\x99\x9A\xE1";
  std::mt19937 random(20261221);
  const fs::path printed = WorkDir() / "printed.txt";
  for (int file = 0; file < 24; ++file) {
    std::string bytes;
    for (int line = 0; line < 4; ++line) {
      // Short, full and blank-ended lines alike.
      const int length = static_cast<int>(random() % 33);
      std::string text;
      for (int i = 0; i < length; ++i) {
        text += allowed[random() % allowed.size()];
      }
      bytes += Line(text);
    }
    SCOPED_TRACE(bytes);
    WriteFileBytes(IdPath(), bytes);
    e2e::PlainRun print = RunPlain({"--print"});
    ASSERT_EQ(print.status.code, exit_code::Done) << print.err;
    WriteFileBytes(printed, print.out);
    fs::remove(IdPath());
    e2e::PlainRun from = RunPlain({"--from", printed.string()});
    ASSERT_EQ(from.status.code, exit_code::Done) << from.err;
    EXPECT_EQ(FileBytes(IdPath()), bytes);
  }
}

struct Damage {
  const char* name;
  std::string bytes;
  const char* place;  // LINE:COLUMN
};

TEST_F(StoredIdE2e, CheckFindsEachKindOfDamageAtItsPlace) {
  std::string lowerCase = Stored;
  lowerCase[34 + 4] = 'a';
  std::string umlautNotRaised = Stored;
  umlautNotRaised[68] = '\x84';  // a small a with diaeresis: the form raises it
  std::string tab = Stored;
  tab[102 + 31] = '\t';
  const Damage damages[] = {
      {"empty", "", "1:1"},
      {"last_line_feed_missing", Stored.substr(0, 135), "4:34"},
      {"half", Stored.substr(0, 50), "2:17"},
      {"a_byte_more", Stored + " ", "5:1"},
      {"end_of_file_mark", Stored + "\x1A", "5:1"},
      {"lower_case", lowerCase, "2:5"},
      {"umlaut_not_raised", umlautNotRaised, "3:1"},
      {"tab", tab, "4:32"},
      {"line_feed_only", Line("A").substr(0, 32) + "\n" + Stored.substr(33), "1:33"},
      {"carriage_return_twice", Line("A").substr(0, 33) + "\r" + Stored.substr(34), "1:34"},
      {"utf8_text", StoredText, "1:2"},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    WriteFileBytes(IdPath(), damage.bytes);
    for (const char* mode : {"--check", "--print"}) {
      SCOPED_TRACE(mode);
      e2e::PlainRun run = RunPlain({mode});
      EXPECT_EQ(run.status.code, exit_code::BadInput);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err.rfind(std::string("pelu-id: pelu.ID:") + damage.place + ": ", 0), 0U)
          << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
    EXPECT_EQ(FileBytes(IdPath()), damage.bytes) << "a check leaves the file as it is";
  }
}

TEST_F(StoredIdE2e, CheckPassesWhatTheProgramWrites) {
  for (const std::string& bytes : {Stored, Line("") + Line("") + Line("") + Line(""),
                                   Line("ABC") + Line("") + Line("") + Line("4711")}) {
    WriteFileBytes(IdPath(), bytes);
    e2e::PlainRun run = RunPlain({"--check"});
    EXPECT_EQ(run.status.code, exit_code::Done) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(StoredIdE2e, CheckReportsWhatIsNoFileToRead) {
  const fs::path elsewhere = WorkDir() / "elsewhere";
  WriteFileBytes(elsewhere, Stored);
  struct Case {
    const char* name;
    void (*make)(const fs::path& id, const fs::path& target);
  };
  const Case cases[] = {
      {"missing", [](const fs::path&, const fs::path&) {}},
      {"directory", [](const fs::path& id, const fs::path&) { fs::create_directory(id); }},
      {"symbolic_link",
       [](const fs::path& id, const fs::path& target) { fs::create_symlink(target, id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(IdPath());
    c.make(IdPath(), elsewhere);
    e2e::PlainRun run = RunPlain({"--check"});
    EXPECT_EQ(run.status.code, exit_code::BadInput);
    EXPECT_EQ(run.err.rfind("pelu-id: pelu.ID:1:1: ", 0), 0U) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
}

// The stored lines stand in the fields, and each editor starts as after NEIN: the cursor
// on the 32nd cell, overwrite mode.
TEST_F(StoredIdE2e, EditShowsTheStoredLinesAndNeinThenJaKeepsThem) {
  WriteFileBytes(IdPath(), Stored);
  PtySession& s = Start({"--edit", "INSTALL"});
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  EXPECT_EQ(s.Text(30, 18, 32),
            "M\xC3\x9C\xC3\x84\xC3\x96\xC3\x9F {|}~ `^_" + std::string(18, ' '));
  EXPECT_EQ(s.CursorColumn(), 61);
  for (int line = 1; line <= 4; ++line) {
    ASSERT_TRUE(e2e::WaitForEditor(s, line));
    EXPECT_EQ(s.CursorColumn(), 61) << "line " << line;
    s.Press(Key::Enter);
  }
  ASSERT_TRUE(e2e::WaitForConfirmation(s));
  s.Press(Key::Right);
  s.Press(Key::Enter);  // NEIN
  ASSERT_NO_FATAL_FAILURE(e2e::KeepLines(s));
  ASSERT_NO_FATAL_FAILURE(e2e::WriteAndWaitForExit(s, true));
  EXPECT_EQ(s.Exit().code, exit_code::Done);
  EXPECT_EQ(FileBytes(IdPath()), Stored);
}

TEST_F(StoredIdE2e, EditTypesOverTheLastStoredCharacter) {
  WriteFileBytes(IdPath(), Stored);
  PtySession& s = Start({"INSTALL", "--edit"});
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  s.Press(Key::Enter);
  ASSERT_TRUE(e2e::WaitForEditor(s, 2));
  s.Press(Key::Enter);
  ASSERT_TRUE(e2e::WaitForEditor(s, 3));
  s.Press(Key::Enter);
  ASSERT_TRUE(e2e::WaitForEditor(s, 4));
  s.Type("y");
  s.Press(Key::Enter);
  ASSERT_TRUE(e2e::WaitForConfirmation(s));
  s.Press(Key::Enter);  // JA
  ASSERT_TRUE(e2e::WaitForOverwriteQuestion(s));
  s.Press(Key::Enter);
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(FileBytes(IdPath()), Stored.substr(0, 102) + Line(std::string(31, 'Z') + "Y"));
}

TEST_F(StoredIdE2e, EditWithoutAFileStartsEmpty) {
  PtySession& s = Start({"--edit", "INSTALL"});
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  EXPECT_EQ(s.CursorColumn(), 30);
  e2e::EnterLines(s, {"neu", "", "", ""});
  s.Press(Key::Enter);  // JA, and no question: there is no file
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, exit_code::Done);
  EXPECT_EQ(FileBytes(IdPath()), Line("NEU") + Line("") + Line("") + Line(""));
}

// A damaged file is reported as --check reports it, before any terminal is touched.
TEST_F(StoredIdE2e, EditOfADamagedFileShowsNoForm) {
  const std::string damaged = Stored.substr(0, 100);
  WriteFileBytes(IdPath(), damaged);
  PtySession& s = Start({"--edit", "INSTALL"});
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, exit_code::BadInput);
  EXPECT_EQ(s.Output().rfind("pelu-id: pelu.ID:3:33: ", 0), 0U) << s.Output();
  EXPECT_EQ(s.Output().find('\x1B'), std::string::npos) << s.Output();
  EXPECT_EQ(FileBytes(IdPath()), damaged);
}

}  // namespace

// --from FILE --edit: the form starts with FILE's lines as --from reads them, its editors
// as after NEIN; JA writes them, and an existing pelu.ID is asked about as usual.
class FromToEditE2e : public StoredIdE2e {
 protected:
  const std::string lines_ =
      "Muster GmbH\n  m\xC3\xBC"
      "nchen\n\n" +
      std::string(32, 'z') + "\n";
  const std::string written_ = Line("MUSTER GMBH") +
                               Line(
                                   "  M\x9A"
                                   "NCHEN") +
                               Line("") + Line(std::string(32, 'Z'));
};

// Standard input ("-") is read to its end before the form takes the terminal.
TEST_F(FromToEditE2e, FormShowsTheFilesLinesAndJaWritesThem) {
  struct Case {
    const char* what;
    bool existing;       // pelu.ID there: JA leads to the overwrite question
    bool standardInput;  // --from - with the file on standard input
  };
  const Case cases[] = {
      {"FILE, no pelu.ID", false, false},
      {"FILE, pelu.ID there", true, false},
      {"standard input", false, true},
  };
  WriteFileBytes(WorkDir() / "lines.txt", lines_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(IdPath());
    if (c.existing) {
      WriteFileBytes(IdPath(), Stored);
    }
    e2e::SessionOptions options = Options({"--from", "lines.txt", "INSTALL", "--edit"});
    if (c.standardInput) {
      options.arguments = {"-c", R"(exec "$0" --edit --from - INSTALL < lines.txt)",
                           PELU_ID_BINARY};
      options.binary = "/bin/sh";
    }
    PtySession& s = Start(options);
    const std::string shown[] = {"MUSTER GMBH" + std::string(21, ' '),
                                 "  M\xC3\x9CNCHEN" + std::string(23, ' '), std::string(32, ' '),
                                 std::string(32, 'Z')};
    for (int line = 1; line <= 4; ++line) {
      ASSERT_TRUE(e2e::WaitForEditor(s, line));
      EXPECT_EQ(s.Text(30, 17 + line, 32), shown[line - 1]);
      EXPECT_EQ(s.CursorColumn(), 61) << "line " << line;
      s.Press(Key::Enter);
    }
    ASSERT_TRUE(e2e::WaitForConfirmation(s));
    s.Press(Key::Enter);  // JA
    if (c.existing) {
      ASSERT_TRUE(e2e::WaitForOverwriteQuestion(s));
      s.Press(Key::Enter);  // Schreiben
    }
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_EQ(s.Exit().code, exit_code::Done);
    EXPECT_EQ(FileBytes(IdPath()), written_);
  }
}

// A FILE that --from would refuse is reported as --from reports it, and no form opens.
TEST_F(FromToEditE2e, BadFileIsReportedBeforeTheForm) {
  struct Case {
    std::string content;  // empty: no such file
    std::string report;
  };
  const Case cases[] = {
      {"", "pelu-id: lines.txt:1:1: "},
      {"a\nb\nc\n", "pelu-id: lines.txt:4:1: "},
      {"a\nb\nc\nd\x01\n", "pelu-id: lines.txt:4:2: "},
  };
  WriteFileBytes(IdPath(), Stored);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    fs::remove(WorkDir() / "lines.txt");
    if (!c.content.empty()) {
      WriteFileBytes(WorkDir() / "lines.txt", c.content);
    }
    PtySession& s = Start({"--edit", "--from", "lines.txt", "--status-fd", "1"});
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_EQ(s.Exit().code, exit_code::BadInput);
    EXPECT_EQ(s.Output().rfind(c.report, 0), 0U) << s.Output();
    EXPECT_NE(s.Output().find("invalid lines.txt:"), std::string::npos) << s.Output();
    EXPECT_EQ(s.Output().find('\x1B'), std::string::npos) << s.Output();
    EXPECT_EQ(FileBytes(IdPath()), Stored);
  }
}
