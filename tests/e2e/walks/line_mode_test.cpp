// The line mode, taken by itself where the form cannot be drawn and with --plain: the
// same questions as lines of text, the same file and ends, and nothing sent but text.
#include <gtest/gtest.h>
#include <termios.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "app/reports/exit_codes.h"
#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/line_steps.h"
#include "e2e/harness/multiplexers.h"
#include "e2e/harness/mux_session.h"
#include "support/id_lines.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::LineStep;
using e2e::PtySession;

// Where the line mode comes from: the type in TERM, and whether it is asked for.
struct Way {
  const char* name;
  const char* term;  // "": TERM unset
  bool asked;        // --plain
};
constexpr Way Ways[] = {
    {"dumb", "dumb", false},
    {"unset", "", false},
    {"plain_xterm", "xterm-256color", true},
    {"unknown", "no-such-terminal", false},
};

const std::string Report = "DOS-Fehler #103 beim Schreiben aufgetreten!\r\n";

// The four lines abc and three empty ones, confirmed.
const std::vector<LineStep> ToTheFile = {
    {std::string(e2e::FirstQuestion), "abc\r"},
    {"2. Zeile: ", "\r"},
    {"3. Zeile: ", "\r"},
    {"4. Zeile: ", "\r"},
    {"Stimmt diese Eingabe? (J/N) ", "j\r"},
};
const std::string AbcFile = Line("ABC") + Line("") + Line("") + Line("");

const std::string OverwriteQuestion =
    "Das File PELu.ID existiert\r\nbereits!\r\n\xC3\x9C"
    "berschreiben oder Abbruch?\r\nSchreiben oder ABBRUCH? (S/A) ";

class LineModeE2e : public E2eTest {
 protected:
  [[nodiscard]] fs::path IdPath() const { return WorkDir() / "pelu.ID"; }
  [[nodiscard]] fs::path StatusPath() const { return statusDir_.path() / "status"; }

  // The program with descriptor 3 on the status file; standard input stays the terminal.
  [[nodiscard]] e2e::SessionOptions LineOptions(const Way& way,
                                                std::vector<std::string> arguments = {}) const {
    std::vector<std::string> shell{"-c", R"(exec "$0" --status-fd 3 "$@" 3>"$STATUS")",
                                   PELU_ID_BINARY};
    if (way.asked) {
      shell.emplace_back("--plain");
    }
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    e2e::SessionOptions options = Options(shell);
    options.binary = "/bin/sh";
    options.term = way.term;
    options.environment.push_back("STATUS=" + StatusPath().string());
    return options;
  }

  // The end as every walk checks it: the code, the status line, nothing but text sent and
  // the terminal's modes as they were.
  void ExpectEnd(PtySession& s, int code, const std::string& status) {
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_TRUE(s.Exit().exited) << "signal " << s.Exit().signal;
    EXPECT_EQ(s.Exit().code, code) << s.Output();
    EXPECT_EQ(FileBytes(StatusPath()), status);
    EXPECT_TRUE(e2e::OnlyText(s.Output(), true));
    EXPECT_TRUE(e2e::SameModes(s.InitialModes(), s.Modes()));
  }

 private:
  TempDir statusDir_;
};

class LineModeWays : public LineModeE2e, public ::testing::WithParamInterface<Way> {};

TEST_P(LineModeWays, RulesNeinAndJaStoreTheLines) {
  PtySession& s = Start(LineOptions(GetParam()));
  ASSERT_TRUE(e2e::PlayLineSteps(s, e2e::RuleWalk()));
  ExpectEnd(s, exit_code::Done, "written\n");
  EXPECT_EQ(FileBytes(IdPath()), e2e::RuleWalkFile());
  // The title and the instructions once, before the first question.
  const std::string& out = s.Output();
  EXPECT_EQ(out.find("ID-File Eingabe\r\n"), 0U) << out;
  EXPECT_NE(out.find("Achten Sie bitte auf die EXAKTE Eingabe!\r\n"), std::string::npos);
  EXPECT_EQ(out.find("ID-File Eingabe", 1), std::string::npos);
}

TEST_P(LineModeWays, EditShowsTheStoredTextsAndEnterKeepsThem) {
  WriteFileBytes(IdPath(), Line("MUSTER GMBH") + Line("M\x9ANCHEN") + Line("") + Line("X"));
  PtySession& s = Start(LineOptions(GetParam(), {"--edit"}));
  ASSERT_TRUE(e2e::PlayLineSteps(s, {
                                        {"1. Zeile [MUSTER GMBH]: ", "\r"},
                                        {"2. Zeile [M\xC3\x9CNCHEN]: ", "\r"},
                                        {"3. Zeile: ", "neu\r"},
                                        {"4. Zeile [X]: ", " \r"},
                                        {"Stimmt diese Eingabe? (J/N) ", "J\r"},
                                        {OverwriteQuestion, "S\r"},
                                    }));
  ExpectEnd(s, exit_code::Done, "written\n");
  EXPECT_EQ(FileBytes(IdPath()), Line("MUSTER GMBH") + Line("M\x9ANCHEN") + Line("NEU") + Line(""));
}

INSTANTIATE_TEST_SUITE_P(Ways, LineModeWays, ::testing::ValuesIn(Ways),
                         [](const auto& info) { return std::string(info.param.name); });

// An answer that is none asks again; A keeps the old file, S replaces it, blanks around
// it or not.
TEST_F(LineModeE2e, OverwriteQuestionBothWays) {
  for (const char* answer : {"a", " S "}) {
    SCOPED_TRACE(answer);
    WriteFileBytes(IdPath(), OldContent);
    PtySession session(LineOptions(Ways[0]));
    std::vector<LineStep> steps = ToTheFile;
    steps.push_back({OverwriteQuestion, "ja\r"});
    steps.push_back({"Schreiben oder ABBRUCH? (S/A) ", std::string(answer) + "\r"});
    ASSERT_TRUE(e2e::PlayLineSteps(session, steps));
    const bool keep = std::string(answer) == "a";
    ExpectEnd(session, exit_code::Done, keep ? "kept\n" : "written\n");
    EXPECT_EQ(FileBytes(IdPath()), keep ? OldContent : AbcFile);
  }
}

TEST_F(LineModeE2e, WriteFailureGivesTheReport) {
  fs::create_directory(IdPath());
  PtySession& s = Start(LineOptions(Ways[0]));
  std::vector<LineStep> steps = ToTheFile;
  steps.push_back({Report, ""});
  ASSERT_TRUE(e2e::PlayLineSteps(s, steps));
  ExpectEnd(s, exit_code::WriteError, "failed 103\n");
  EXPECT_TRUE(fs::is_directory(IdPath()));
}

// Ctrl-C, which the terminal echoes as ^C itself, and Ctrl-D on an empty line, for which
// the program writes ^C as the form does: either way one ^C, 255 and nothing written.
TEST_F(LineModeE2e, CtrlCAndCtrlDAtEveryKindOfQuestion) {
  const std::vector<std::vector<LineStep>> questions = {
      {{std::string(e2e::FirstQuestion), ""}},
      // Ctrl-D after text keeps the text, and the line goes on.
      {{std::string(e2e::FirstQuestion), "abc\r"},
       {"2. Zeile: ", "de\x04"},
       {"", "f\r"},
       {"[DEF]\r\n3. Zeile: ", ""}},
      {ToTheFile.begin(), ToTheFile.end() - 1},
      ToTheFile,
  };
  for (const char* key : {"\x03", "\x04"}) {
    for (std::size_t q = 0; q < questions.size(); ++q) {
      SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(key[0]) << ", question " << q);
      TempDirScope dir;
      const bool overwrite = q == questions.size() - 1;
      if (overwrite) {
        WriteFileBytes(dir.path() / "pelu.ID", OldContent);
      }
      e2e::SessionOptions options = LineOptions(Ways[0]);
      options.workingDirectory = dir.path().string();
      PtySession session(options);
      std::vector<LineStep> steps = questions[q];
      if (overwrite) {
        steps.push_back({OverwriteQuestion, ""});
      }
      ASSERT_TRUE(e2e::PlayLineSteps(session, steps));
      ASSERT_TRUE(session.WaitUntilIdle());
      session.Type(key);
      ExpectEnd(session, exit_code::Break, "cancelled\n");
      const std::string& out = session.Output();
      EXPECT_EQ(out.substr(out.size() - 4), "^C\r\n") << out;
      EXPECT_EQ(out.find("^C"), out.size() - 4) << out;
      if (overwrite) {
        EXPECT_EQ(FileBytes(dir.path() / "pelu.ID"), OldContent);
      } else {
        EXPECT_FALSE(fs::exists(dir.path() / "pelu.ID"));
      }
    }
  }
}

TEST_F(LineModeE2e, HangUpEndsAsInTheForm) {
  PtySession& s = Start(LineOptions(Ways[0]));
  ASSERT_TRUE(e2e::PlayLineSteps(s, {{std::string(e2e::FirstQuestion), "abc\r"}}));
  ASSERT_TRUE(s.WaitForText(1, 1, "ID-File"));
  s.HangUp();
  ASSERT_TRUE(s.WaitForExit());
  ASSERT_TRUE(s.Exit().exited) << "signal " << s.Exit().signal;
  // The end of the input is a break; the hang-up signal may come first.
  if (s.Exit().code == exit_code::Break) {
    EXPECT_EQ(FileBytes(StatusPath()), "cancelled\n");
  } else {
    EXPECT_EQ(s.Exit().code, exit_code::SignalBase + SIGHUP);
    EXPECT_EQ(FileBytes(StatusPath()), "signal 1\n");
  }
  EXPECT_FALSE(fs::exists(IdPath()));
}

TEST_F(LineModeE2e, SigtermEndsAsInTheFormWithTheModesBack) {
  e2e::SessionOptions options = LineOptions(Ways[0]);
  options.adjustModes = [](termios& modes) { modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL); };
  PtySession& s = Start(options);
  ASSERT_TRUE(e2e::PlayLineSteps(s, {{std::string(e2e::FirstQuestion), ""}}));
  ASSERT_TRUE(s.WaitUntilIdle());
  s.Signal(SIGTERM);
  ExpectEnd(s, exit_code::SignalBase + SIGTERM, "signal 15\n");
  EXPECT_FALSE(fs::exists(IdPath()));
}

// --from FILE --edit: the questions start with the file's lines, the stored file is not
// read.
TEST_F(LineModeE2e, FromFileEditStartsWithTheFilesLines) {
  WriteFileBytes(WorkDir() / "lines.txt", "erste\n\ndritte\nvierte\n");
  PtySession& s = Start(LineOptions(Ways[2], {"--from", "lines.txt", "--edit"}));
  ASSERT_TRUE(e2e::PlayLineSteps(s, {
                                        {"1. Zeile [ERSTE]: ", "\r"},
                                        {"2. Zeile: ", "zwei\r"},
                                        {"3. Zeile [DRITTE]: ", "\r"},
                                        {"4. Zeile [VIERTE]: ", "\r"},
                                        {"Stimmt diese Eingabe? (J/N) ", "j\r"},
                                    }));
  ExpectEnd(s, exit_code::Done, "written\n");
  EXPECT_EQ(FileBytes(IdPath()), Line("ERSTE") + Line("ZWEI") + Line("DRITTE") + Line("VIERTE"));
}

// A tty left raw, without echo and without CR to LF: Enter still ends a line, echo stays
// off while the dialogue runs, and every flag is as it was at the end.
TEST_F(LineModeE2e, ModesAsFoundAndPutBack) {
  e2e::SessionOptions options = LineOptions(Ways[0]);
  options.adjustModes = [](termios& modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IUTF8);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG);
  };
  PtySession& s = Start(options);
  ASSERT_TRUE(e2e::PlayLineSteps(s, {{std::string(e2e::FirstQuestion), ""}}));
  const termios during = s.Modes();
  EXPECT_EQ(during.c_lflag & (ECHO | ICANON | ISIG), static_cast<tcflag_t>(ICANON | ISIG));
  EXPECT_EQ(during.c_iflag & (ICRNL | IUTF8), static_cast<tcflag_t>(ICRNL | IUTF8));
  ASSERT_TRUE(e2e::PlayLineSteps(s, ToTheFile));
  ExpectEnd(s, exit_code::Done, "written\n");
  EXPECT_EQ(s.Modes().c_lflag & ICANON, 0U);
  EXPECT_EQ(FileBytes(IdPath()), AbcFile);
  EXPECT_EQ(s.Output().find("abc"), std::string::npos) << "no echo: " << s.Output();
}

// Ctrl-Z: stopped with the terminal's modes as found, as the shell expects, and the
// question again after the continue, with the line mode's modes.
TEST_F(LineModeE2e, CtrlZStopsWithTheUsersModesAndAsksAgain) {
  e2e::SessionOptions options = LineOptions(Ways[0]);
  options.adjustModes = [](termios& modes) { modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL); };
  PtySession& s = Start(options);
  ASSERT_TRUE(e2e::PlayLineSteps(s, {{std::string(e2e::FirstQuestion), "\x1a"}}));
  ASSERT_TRUE(s.WaitFor([&] { return s.Stopped(); }, "the stop"));
  EXPECT_EQ(s.StopSignal(), SIGTSTP);
  EXPECT_TRUE(e2e::SameModes(s.InitialModes(), s.Modes()));
  s.Signal(SIGCONT);
  std::vector<LineStep> steps = ToTheFile;
  steps.front().awaited = "^Z\r\n" + steps.front().awaited;  // the terminal's echo, then ours
  ASSERT_TRUE(e2e::PlayLineSteps(s, steps));
  ExpectEnd(s, exit_code::Done, "written\n");
  EXPECT_EQ(FileBytes(IdPath()), AbcFile);
}

// Where standard input is not the terminal, a script that expected 2 still gets it; asked
// for, the line mode reads the terminal all the same.
TEST_F(LineModeE2e, OnlyTakenByItselfWhereInputIsTheTerminal) {
  for (const Way& way : {Ways[0], Ways[2]}) {
    SCOPED_TRACE(way.name);
    e2e::SessionOptions options =
        Options({"-c", std::string("exec \"$0\" ") + (way.asked ? "--plain " : "") + "< /dev/null",
                 PELU_ID_BINARY});
    options.binary = "/bin/sh";
    options.term = way.term;
    PtySession session(options);
    if (way.asked) {
      ASSERT_TRUE(e2e::PlayLineSteps(session, {{std::string(e2e::FirstQuestion), "\x03"}}));
      ASSERT_TRUE(session.WaitForExit());
      EXPECT_EQ(session.Exit().code, exit_code::Break);
    } else {
      ASSERT_TRUE(session.WaitForExit());
      EXPECT_EQ(session.Exit().code, exit_code::NoTerminal);
      EXPECT_NE(session.Output().find("cannot place the cursor"), std::string::npos)
          << session.Output();
    }
  }
}

// The locale's encoding out, and the form's stand-ins where it has no glyph; a refused
// character it cannot show goes out as its number.
TEST_F(LineModeE2e, TextInTheLocalesEncoding) {
  struct LocaleCase {
    const char* locale;
    const char* umlaut;   // ü as the terminal sends it
    const char* acute;    // é as the terminal sends it
    const char* raised;   // Ü as the program shows it
    const char* refused;  // é as the program shows it
  };
  const LocaleCase cases[] = {
      {"C", "\xC3\xBC", "\xC3\xA9", "u", "U+00E9"},
      {"de_DE.ISO-8859-1", "\xFC", "\xE9", "\xDC", "\xE9"},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(c.locale);
    e2e::SessionOptions options = LineOptions(Ways[0]);
    options.locale = c.locale;
    options.utf8Terminal = false;
    options.environment.push_back(std::string("LOCPATH=") + PELU_TEST_LOCPATH);
    PtySession session(options);
    ASSERT_TRUE(e2e::PlayLineSteps(
        session,
        {
            {std::string(e2e::FirstQuestion), std::string("m") + c.umlaut + "\r"},
            {std::string("[M") + c.raised + "]\r\n2. Zeile: ", c.acute + std::string("\r")},
            {std::string("Nicht erlaubt: ") + c.refused + "\r\n2. Zeile: ", "\x03"},
        }));
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.Exit().code, exit_code::Break);
    EXPECT_TRUE(e2e::OnlyText(session.Output(), false));
  }
}

// Control characters typed into a line (a cursor key's sequence, Ctrl-B) are refused by
// their numbers: nothing typed goes back to the terminal as a command. (A tab would be
// echoed by the terminal as it is.)
TEST_F(LineModeE2e, TypedControlsAreRefusedByTheirNumbers) {
  PtySession& s = Start(LineOptions(Ways[0]));
  ASSERT_TRUE(e2e::PlayLineSteps(s, {
                                        {std::string(e2e::FirstQuestion), "\x1b[A\r"},
                                        {"Nicht erlaubt: U+001B\r\n1. Zeile: ",
                                         "a\x02"
                                         "b\r"},
                                        {"Nicht erlaubt: U+0002\r\n1. Zeile: ", "\x03"},
                                    }));
  ExpectEnd(s, exit_code::Break, "cancelled\n");
}

TEST_F(LineModeE2e, WalkThroughScript) {
  e2e::SessionOptions options = Options({"-qec", std::string(PELU_ID_BINARY), "/dev/null"});
  options.binary = "/usr/bin/script";
  options.term = "dumb";
  options.job = e2e::Job::SessionLeader;
  PtySession& s = Start(options);
  ASSERT_TRUE(e2e::PlayLineSteps(s, e2e::RuleWalk()));
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, exit_code::Done) << s.Output();
  EXPECT_EQ(FileBytes(IdPath()), e2e::RuleWalkFile());
  EXPECT_TRUE(e2e::OnlyText(s.Output(), true));
}

TEST_F(LineModeE2e, WalkInScreenWithADumbTerminalInside) {
  if (std::string missing = e2e::MissingMultiplexer(e2e::Multiplexer::Screen); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  e2e::MuxSession s({.multiplexer = e2e::Multiplexer::Screen,
                     .workingDirectory = WorkDir().string(),
                     .environment = {"TERM=dumb"}});
  ASSERT_TRUE(e2e::PlayLineSteps(s, e2e::RuleWalk()));
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, exit_code::Done) << s.Dump();
  EXPECT_EQ(FileBytes(IdPath()), e2e::RuleWalkFile());
}

}  // namespace
