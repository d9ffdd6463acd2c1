#include "app/form/id_form.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <tuple>

#include "app/form/display_selection.h"
#include "app/id_file/file_calls.h"
#include "app/id_file/id_file.h"
#include "app/reports/exit_codes.h"
#include "console/console.h"
#include "console/cp437.h"
#include "support/console_fixture.h"
#include "support/id_folder.h"
#include "support/id_form_cases.h"
#include "support/id_form_screen.h"
#include "support/id_lines.h"
#include "support/screen_pattern.h"
#include "support/temp_dir.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/display.h"

namespace {

using console::Cell;
using console::CellIndex;

// What the user types, as the terminal hands it on: code page 437 characters.
std::string Cp437Typed(std::u32string_view typed) {
  std::string chars;
  for (char32_t ch : typed) {
    chars.push_back(static_cast<char>(console::Cp437FromUnicode(ch).value_or('?')));
  }
  return chars;
}

class IdFormTest : public ConsoleTest {
 protected:
  void TearDown() override {
    CloseIdFolder(folder_);
    ConsoleTest::TearDown();
  }

  // The form on the current folder, through calls_; ends by an exception, as the program.
  void Enter() {
    CloseIdFolder(folder_);
    folder_ = IdFolder{file_calls::Calls{calls_}};
    OpenIdFolder(CurrentFolder, folder_);
    EnterIdentification(folder_);
  }

  static void StartIn(const FormScheme& scheme) {
    DetectDisplay();
    InitDialogColors();
    ChooseDisplayScheme(scheme.parameter);
  }

  // Runs the form until the program ends; the exit code.
  int Run(const FormScheme& scheme = ColorForm) {
    return ExitCodeOf([&] {
      StartIn(scheme);
      Enter();
    });
  }

  // Runs the form until it waits for a key the script does not have.
  void RunUntilWaiting(const FormScheme& scheme = ColorForm) {
    StartIn(scheme);
    try {
      Enter();
    } catch (const FakeTerminal::ScriptEnded&) {
      return;
    } catch (const ProgramExit& exit) {
      FAIL() << "ended with " << exit.code;
    }
    FAIL() << "returned";
  }

  TempDirScope dir_;
  file_calls::Table calls_ = file_calls::SystemCalls();
  IdFolder folder_;
};

using Screen = console::Screen;

TEST(AllowedIdChars, HoldsTheBlankToBackquoteTheBracesBarTildeAndTheCapitalUmlauts) {
  EXPECT_EQ(AllowedIdChars.Count(), 73);
  for (int ch : std::initializer_list<int>{0x20, '0', '9', 'A', 'Z', '@', '[', '_', 0x60, '{', '|',
                                           '}', '~', 0x8E, 0x99, 0x9A, 0xE1}) {
    EXPECT_TRUE(AllowedIdChars.Contains(static_cast<std::uint8_t>(ch))) << ch;
  }
  for (int ch : std::initializer_list<int>{0x00, 0x0D, 0x1F, 'a', 'z', 0x7A, 0x7F, 0x80, 0x81, 0x84,
                                           0x8D, 0x8F, 0x94, 0x98, 0x9B, 0xE0, 0xE2, 0xFF}) {
    EXPECT_FALSE(AllowedIdChars.Contains(static_cast<std::uint8_t>(ch))) << ch;
  }
}

class IdFormScheme : public IdFormTest, public ::testing::WithParamInterface<FormScheme> {};

TEST_P(IdFormScheme, FormCellsAndAttributes) {
  RunUntilWaiting(GetParam());
  Screen expected;
  expected.fill(Cell{' ', FormBlankAttr});
  for (const ScreenRun& run : FormWithFirstEditor(GetParam())) {
    for (std::size_t i = 0; i < run.text.size(); ++i) {
      expected[CellIndex(run.x, run.y) + static_cast<int>(i)] =
          Cell{static_cast<std::uint8_t>(run.text[i]), run.attr};
    }
  }
  EXPECT_EQ(DifferingCells(expected, terminal().shown), "");
  EXPECT_EQ(terminal().shownCursorColumn, FirstFieldColumn);
  EXPECT_EQ(terminal().shownCursorRow, FirstFieldRow);
}

INSTANTIATE_TEST_SUITE_P(BothSchemes, IdFormScheme, ::testing::Values(ColorForm, MonoForm),
                         [](const ::testing::TestParamInfo<FormScheme>& info) {
                           return std::string(info.param.name);
                         });

class IdFormScenario : public IdFormTest, public ::testing::WithParamInterface<FormScenario> {};

TEST_P(IdFormScenario, StoresTheLinesAndEndsWith0) {
  const FormScenario& scenario = GetParam();
  if (scenario.fileBefore) {
    WriteFileBytes(IdFileName, OldContent);
  }
  for (std::size_t round = 0; round < scenario.rounds.size(); ++round) {
    for (const std::u32string& line : scenario.rounds[round]) {
      terminal().Type(Cp437Typed(line));
      terminal().Press(KeyEnter);
    }
    if (round + 1 < scenario.rounds.size()) {
      terminal().Press({KeyRight, KeyEnter});  // NEIN
    } else {
      terminal().Press(KeyEnter);  // JA
    }
  }
  if (scenario.fileBefore && scenario.overwrite) {
    terminal().Press(KeyEnter);  // Schreiben
  } else if (scenario.fileBefore) {
    terminal().Press({KeyRight, KeyEnter});  // ABBRUCH
  }
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes(IdFileName), scenario.stored);
  if (scenario.stored != OldContent) {
    EXPECT_EQ(FileBytes(IdFileName).size(), 136U);
  }
  EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  EXPECT_EQ(terminal().releasedOutput, "") << "nothing after a written file";
  EXPECT_EQ(terminal().releases, 1);
}

INSTANTIATE_TEST_SUITE_P(Runs, IdFormScenario, ::testing::ValuesIn(FormScenarios()),
                         [](const ::testing::TestParamInfo<FormScenario>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(IdFormTest, ConfirmationBoxAsksOverTheForm) {
  terminal().Type("a\r\r\r\r");
  RunUntilWaiting();
  EXPECT_EQ(ConsoleTest::Chars(29, 10, 24), "   Stimmt diese Eingabe?");
  EXPECT_EQ(ConsoleTest::Chars(21, 10, 6), "\xDDSTOP\xDE");
  EXPECT_NE(ConsoleTest::Chars(19, 15, 44).find("    JA    "), std::string::npos);
  EXPECT_NE(ConsoleTest::Chars(19, 15, 44).find("   NEIN   "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(IdFileName)) << "nothing is written before JA";
}

TEST_F(IdFormTest, NeinGoesBackWithTheLinesKeptAndTheLabelsOverTheFields) {
  terminal().Type("abc\rdef\rghi\rjkl\r");
  terminal().Press({KeyRight, KeyEnter});  // NEIN
  RunUntilWaiting();
  EXPECT_EQ(ConsoleTest::Chars(20, 18, 42), "1. Zeile: ABC" + std::string(29, ' '));
  EXPECT_EQ(ConsoleTest::Chars(20, 19, 42), "2. Zeile:" + std::string(33, ' '));
  EXPECT_EQ(ConsoleTest::CellAt(20, 21).attr, ColorForm.label);
  EXPECT_EQ(ConsoleTest::Chars(31, 7, 18), std::string(18, ' ')) << "the box gave the title back";
  EXPECT_EQ(ConsoleTest::CellAt(31, 7).attr, ColorForm.title);
  EXPECT_EQ(terminal().shownCursorColumn, 61) << "on the 32nd character of the filled line";
}

TEST_F(IdFormTest, OverwriteQuestionIsShown) {
  WriteFileBytes(IdFileName, OldContent);
  terminal().Type("\r\r\r\r");
  terminal().Press(KeyEnter);
  RunUntilWaiting();
  EXPECT_EQ(ConsoleTest::Chars(29, 9, 26), "Das File PELu.ID existiert");
  EXPECT_EQ(ConsoleTest::Chars(29, 10, 8), "bereits!");
  EXPECT_EQ(ConsoleTest::Chars(29, 11, 27),
            "\x9A"
            "berschreiben oder Abbruch?");
  EXPECT_NE(ConsoleTest::Chars(19, 15, 44).find("Schreiben"), std::string::npos);
  EXPECT_NE(ConsoleTest::Chars(19, 15, 44).find(" ABBRUCH"), std::string::npos);
  EXPECT_EQ(FileBytes(IdFileName), OldContent);
}

// Another run's file, made just before this one takes the name that was free at the
// existence test.
int LinkAfterAnotherRunsWrite(int fd, int toDir, const char* to) {
  if (std::string(to) == IdFileName) {
    WriteFileBytes(IdFileName, OldContent);
  }
  return file_calls::SystemCalls().linkUnnamed(fd, toDir, to);
}

TEST_F(IdFormTest, FileThatAppearsDuringTheWriteIsAskedAboutAsIfItHadBeenThere) {
  calls_.linkUnnamed = LinkAfterAnotherRunsWrite;
  terminal().Type("abc\r\r\r\r");
  terminal().Press(KeyEnter);  // JA
  RunUntilWaiting();
  EXPECT_EQ(ConsoleTest::Chars(29, 9, 26), "Das File PELu.ID existiert");
  EXPECT_EQ(FileBytes(IdFileName), OldContent);
}

class IdFormLateQuestion : public IdFormTest, public ::testing::WithParamInterface<bool> {};

TEST_P(IdFormLateQuestion, AnswerDecidesAsAtTheFirstQuestion) {
  const bool write = GetParam();
  calls_.linkUnnamed = LinkAfterAnotherRunsWrite;
  terminal().Type("abc\r\r\r\r");
  terminal().Press(KeyEnter);  // JA
  if (write) {
    terminal().Press(KeyEnter);  // Schreiben
  } else {
    terminal().Press({KeyRight, KeyEnter});  // ABBRUCH
  }
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes(IdFileName),
            write ? Line("ABC") + Line("") + Line("") + Line("") : OldContent);
  EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  EXPECT_EQ(terminal().releasedOutput, "") << "no report";
}

INSTANTIATE_TEST_SUITE_P(Answers, IdFormLateQuestion, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Schreiben" : "Abbruch";
                         });

struct WriteError {
  const char* name;
  int error;  // 0: a directory named like the file
  const char* report;
};

std::ostream& operator<<(std::ostream& out, const WriteError& e) { return out << e.name; }

// The errno every write fails with; a plain function pointer cannot capture it.
int InjectedWriteError = 0;

class IdFormWriteError : public IdFormTest, public ::testing::WithParamInterface<WriteError> {};

TEST_P(IdFormWriteError, IsReportedAfterTheModeSetAndEndsWith1) {
  if (GetParam().error == 0) {
    std::filesystem::create_directory(IdFileName);
  } else {
    InjectedWriteError = GetParam().error;
    calls_.pwrite = [](int, const void*, size_t, off_t) -> ssize_t {
      errno = InjectedWriteError;
      return -1;
    };
  }
  terminal().Type("abc\r\r\r\r");
  terminal().Press(KeyEnter);
  EXPECT_EQ(Run(), exit_code::WriteError);
  EXPECT_EQ(terminal().releasedOutput, GetParam().report);
  EXPECT_EQ(DirectoryEntries(),
            GetParam().error == 0 ? std::set<std::string>{IdFileName} : std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Causes, IdFormWriteError,
    ::testing::Values(
        WriteError{"DirectoryOfThatName", 0, "DOS-Fehler #103 beim Schreiben aufgetreten!\r\n"},
        WriteError{"FullDisk", ENOSPC, "DOS-Fehler #101 beim Schreiben aufgetreten!\r\n"},
        WriteError{"WriteFault", EIO, "DOS-Fehler #160 beim Schreiben aufgetreten!\r\n"}),
    [](const ::testing::TestParamInfo<WriteError>& info) { return std::string(info.param.name); });

TEST_F(IdFormTest, WrittenFileAndAbbruchEndWith0InTheStartModeCleared) {
  terminal().Type("abc\r\r\r\r");
  terminal().Press(KeyEnter);
  EXPECT_EQ(Run(MonoForm), 0);
  EXPECT_EQ(ConsoleTest::Chars(1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(ConsoleTest::Chars(20, 18, 10), std::string(10, ' ')) << "the form is gone";
  EXPECT_EQ(ConsoleTest::CellAt(20, 18).attr, console::StartupAttr());
}

struct BreakWait {
  const char* name;
  const char* typed;
  int enters;  // Enter presses in message boxes before the break
  bool fileBefore;
};

std::ostream& operator<<(std::ostream& out, const BreakWait& w) { return out << w.name; }

class IdFormBreak : public IdFormTest,
                    public ::testing::WithParamInterface<std::tuple<BreakWait, bool>> {};

TEST_P(IdFormBreak, AtAnyKeyWaitLeavesTheFileUntouched) {
  const auto& [wait, hangUp] = GetParam();
  if (wait.fileBefore) {
    WriteFileBytes(IdFileName, OldContent);
  }
  terminal().Type(wait.typed);
  for (int i = 0; i < wait.enters; ++i) {
    terminal().Press(KeyEnter);
  }
  if (hangUp) {
    terminal().HangUp();
  } else {
    terminal().PressBreak();
  }
  EXPECT_EQ(Run(), 255);
  if (wait.fileBefore) {
    EXPECT_EQ(FileBytes(IdFileName), OldContent);
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  } else {
    EXPECT_TRUE(DirectoryEntries().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKeyWait, IdFormBreak,
    ::testing::Combine(::testing::Values(BreakWait{"FirstLine", "ab", 0, false},
                                         BreakWait{"ThirdLine", "a\rb\rc", 0, true},
                                         BreakWait{"Confirmation", "a\rb\rc\rd\r", 0, true},
                                         BreakWait{"OverwriteQuestion", "a\rb\rc\rd\r", 1, true}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<BreakWait, bool>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "HangUp" : "Break");
    });

TEST_F(IdFormTest, TerminationNotedDuringTheFormEndsItAtTheNextOutput) {
  WriteFileBytes(IdFileName, OldContent);
  StartIn(ColorForm);
  terminal().pendingSignal = SIGTERM;
  EXPECT_EQ(ExitCodeOf([&] { Enter(); }), 128 + SIGTERM);
  EXPECT_EQ(FileBytes(IdFileName), OldContent);
  EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
}

}  // namespace

namespace {

// Where a terminal can show neither the glyph nor UTF-8, the stand-in of a character that
// the form takes must not be one that it takes too: the user would correct what is right.
TEST(IdFormStandIns, NoTakenCharacterStandsInAsAnotherTakenOne) {
  int nonAscii = 0;
  for (int ch = 0x80; ch < 256; ++ch) {
    auto byte = static_cast<std::uint8_t>(ch);
    if (AllowedIdChars.Contains(byte)) {
      ++nonAscii;
      EXPECT_FALSE(AllowedIdChars.Contains(static_cast<std::uint8_t>(console::Cp437Ascii(byte))))
          << "0x" << std::hex << ch << " stands in as " << console::Cp437Ascii(byte);
    }
  }
  EXPECT_EQ(nonAscii, 4) << "Ä, Ö, Ü and ß";
}

}  // namespace
