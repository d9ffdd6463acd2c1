#include "app/id_form.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include "app/display_selection.h"
#include "app/file_calls.h"
#include "app/temp_dir.h"
#include "console/console.h"
#include "console/signals.h"
#include "support/console_fixture.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/display.h"

namespace {

using console::Cell;
using console::CellIndex;

const std::string OldContent = "OLD\r\n";
const std::string Blanks32(32, ' ');

struct Scheme {
  const char* parameter;
  Attr label;
  Attr title;
};
constexpr Scheme ColourScheme{"INSTALL", 0x70, 0x4E};
constexpr Scheme MonoScheme{"/M", 0x07, 0x70};

std::string Line(const std::string& text) {
  return text + std::string(32 - text.size(), ' ') + "\r\n";
}

class IdFormTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    file_calls::Calls = file_calls::SystemCalls();
    IoResult();
  }
  void TearDown() override {
    file_calls::Calls = file_calls::SystemCalls();
    ConsoleTest::TearDown();
  }

  static void StartIn(const Scheme& scheme) {
    DetectDisplay();
    InitDialogColors();
    ChooseDisplayScheme(scheme.parameter);
  }

  // Runs the form until the program ends; the exit code.
  int Run(const Scheme& scheme = ColourScheme) {
    return ExitCodeOf([&] {
      StartIn(scheme);
      EnterIdentification();
    });
  }

  // Runs the form until it waits for a key the script does not have.
  void RunUntilWaiting(const Scheme& scheme = ColourScheme) {
    StartIn(scheme);
    try {
      EnterIdentification();
    } catch (const FakeTerminal::ScriptEnded&) {
      return;
    } catch (const ProgramExit& exit) {
      FAIL() << "ended with " << exit.code;
    }
    FAIL() << "returned";
  }

  TempDirScope dir_;
};

using Screen = console::Screen;

void Put(Screen& screen, int x, int y, const std::string& text, Attr attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen[CellIndex(x, y) + static_cast<int>(i)] = Cell{static_cast<std::uint8_t>(text[i]), attr};
  }
}

// The form as it stands while the editor of line 1 waits for the first key.
Screen FormWithFirstEditor(const Scheme& scheme) {
  Screen screen;
  screen.fill(Cell{' ', 0x07});
  Put(screen, 31, 5, std::string(18, ' '), scheme.title);
  Put(screen, 31, 6, " ID-File Eingabe  ", scheme.title);
  Put(screen, 31, 7, std::string(18, ' '), scheme.title);
  Put(screen, 10, 12, "Bitte  geben Sie hier den Text ein, den Sie auf Ihrem Blatt", 0x07);
  Put(screen, 10, 13, "mit der Lizenznummer finden.", 0x07);
  Put(screen, 10, 15, "Achten Sie bitte auf die EXAKTE Eingabe!", 0x07);
  Put(screen, 20, 18, "1. Zeile: " + Blanks32, 0x70);
  for (int i = 2; i <= 4; ++i) {
    Put(screen, 20, 17 + i, std::to_string(i) + ". Zeile:" + std::string(33, ' '), scheme.label);
  }
  return screen;
}

void ExpectScreen(const Screen& actual, const Screen& expected) {
  int mismatches = 0;
  for (int y = 1; y <= console::ScreenRows; ++y) {
    for (int x = 1; x <= console::ScreenColumns; ++x) {
      Cell a = actual[CellIndex(x, y)];
      Cell e = expected[CellIndex(x, y)];
      if (a != e && ++mismatches <= 10) {
        ADD_FAILURE() << "cell (" << x << ", " << y << "): char " << int{a.ch} << " attr "
                      << int{a.attr} << ", expected char " << int{e.ch} << " attr " << int{e.attr};
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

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

TEST_F(IdFormTest, FormCellsAndAttributesInBothSchemes) {
  for (const Scheme& scheme : {ColourScheme, MonoScheme}) {
    SCOPED_TRACE(scheme.parameter);
    console::Start(terminal());
    RunUntilWaiting(scheme);
    ExpectScreen(terminal().shown, FormWithFirstEditor(scheme));
    EXPECT_EQ(terminal().shownCursorColumn, 30) << "on the first character of the field";
    EXPECT_EQ(terminal().shownCursorRow, 18);
  }
}

TEST_F(IdFormTest, TypedLinesAreStoredFilledInUpperCase) {
  terminal().Type("abc\r");
  terminal().Type("\x84\x94\x81\xE1 {|}~\r");  // ä ö ü ß
  terminal().Type("0123456789abcdefghijklmnopqrstuv\r");
  terminal().Type("\r");
  terminal().Press(KeyEnter);  // JA
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes(IdFileName), Line("ABC") + Line("\x8E\x99\x9A\xE1 {|}~") +
                                       Line("0123456789ABCDEFGHIJKLMNOPQRSTUV") + Line(""));
  EXPECT_EQ(FileBytes(IdFileName).size(), 136U);
  EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
  EXPECT_EQ(terminal().releasedOutput, "") << "nothing after a written file";
  EXPECT_EQ(terminal().releases, 1);
}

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
  EXPECT_EQ(ConsoleTest::CellAt(20, 21).attr, ColourScheme.label);
  EXPECT_EQ(ConsoleTest::Chars(31, 7, 18), std::string(18, ' ')) << "the box gave the title back";
  EXPECT_EQ(ConsoleTest::CellAt(31, 7).attr, ColourScheme.title);
  EXPECT_EQ(terminal().shownCursorColumn, 61) << "on the 32nd character of the filled line";
}

TEST_F(IdFormTest, NeinThenEnterThroughTheLinesStoresTheSameBytes) {
  terminal().Type("abc\rdef\r\rjkl\r");
  terminal().Press({KeyRight, KeyEnter});  // NEIN
  terminal().Type("\r\r\r\r");
  terminal().Press(KeyEnter);  // JA
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes(IdFileName), Line("ABC") + Line("DEF") + Line("") + Line("JKL"));
}

TEST_F(IdFormTest, NeinThenACharacterReplacesThe32ndCharacter) {
  terminal().Type("abc\r\r\r\r");
  terminal().Press({KeyRight, KeyEnter});  // NEIN
  terminal().Type("x\r\r\r\r");
  terminal().Press(KeyEnter);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes(IdFileName),
            "ABC" + std::string(28, ' ') + "X\r\n" + Line("") + Line("") + Line(""));
}

TEST_F(IdFormTest, ExistingFileIsReplacedOnlyAfterTheOverwriteQuestion) {
  struct Case {
    const char* what;
    std::initializer_list<KeyCode> answer;
    bool replaced;
  };
  for (const Case& c :
       {Case{"Schreiben", {KeyEnter}, true}, Case{"ABBRUCH", {KeyRight, KeyEnter}, false}}) {
    SCOPED_TRACE(c.what);
    TempDirScope dir;
    console::Start(terminal());
    terminal().releasedOutput.clear();
    WriteFileBytes(IdFileName, OldContent);
    terminal().Type("abc\r\r\r\r");
    terminal().Press(KeyEnter);  // JA
    terminal().Press(c.answer);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(FileBytes(IdFileName),
              c.replaced ? Line("ABC") + Line("") + Line("") + Line("") : OldContent);
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
    EXPECT_EQ(terminal().releasedOutput, "");
  }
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

TEST_F(IdFormTest, WriteErrorIsReportedAfterTheModeSetAndEndsWith1) {
  struct Case {
    const char* what;
    int writeError;  // 0: a directory named like the file
    const char* report;
  };
  for (Case c :
       {Case{"directory of that name", 0, "DOS-Fehler #103 beim Schreiben aufgetreten!\r\n"},
        Case{"full disk", ENOSPC, "DOS-Fehler #101 beim Schreiben aufgetreten!\r\n"},
        Case{"write fault", EIO, "DOS-Fehler #160 beim Schreiben aufgetreten!\r\n"}}) {
    SCOPED_TRACE(c.what);
    TempDirScope dir;
    console::Start(terminal());
    terminal().releasedOutput.clear();
    if (c.writeError == 0) {
      std::filesystem::create_directory(IdFileName);
      file_calls::Calls.pwrite = file_calls::SystemCalls().pwrite;
    } else {
      static int error;
      error = c.writeError;
      file_calls::Calls.pwrite = [](int, const void*, size_t, off_t) -> ssize_t {
        errno = error;
        return -1;
      };
    }
    terminal().Type("abc\r\r\r\r");
    terminal().Press(KeyEnter);
    EXPECT_EQ(Run(), WriteErrorExitCode);
    EXPECT_EQ(terminal().releasedOutput, c.report);
    EXPECT_EQ(DirectoryEntries(),
              c.writeError == 0 ? std::set<std::string>{IdFileName} : std::set<std::string>{});
  }
}

TEST_F(IdFormTest, WrittenFileAndAbbruchEndWith0InTheStartModeCleared) {
  terminal().Type("abc\r\r\r\r");
  terminal().Press(KeyEnter);
  EXPECT_EQ(Run(MonoScheme), 0);
  EXPECT_EQ(ConsoleTest::Chars(1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(ConsoleTest::Chars(20, 18, 10), std::string(10, ' ')) << "the form is gone";
  EXPECT_EQ(ConsoleTest::CellAt(20, 18).attr, console::StartupAttr());
}

TEST_F(IdFormTest, BreakAtAnyKeyWaitLeavesTheFileUntouched) {
  struct Case {
    const char* where;
    const char* typed;
    int enters;  // Enter presses in message boxes before the break
    bool previous;
  };
  for (Case c : {Case{"first line", "ab", 0, false}, Case{"third line", "a\rb\rc", 0, true},
                 Case{"confirmation", "a\rb\rc\rd\r", 0, true},
                 Case{"overwrite question", "a\rb\rc\rd\r", 1, true}}) {
    for (bool hangUp : {false, true}) {
      SCOPED_TRACE(std::string(c.where) + (hangUp ? ", hang-up" : ", break"));
      TempDirScope dir;
      console::Start(terminal());
      if (c.previous) {
        WriteFileBytes(IdFileName, OldContent);
      }
      terminal().Type(c.typed);
      for (int i = 0; i < c.enters; ++i) {
        terminal().Press(KeyEnter);
      }
      if (hangUp) {
        terminal().HangUp();
      } else {
        terminal().PressBreak();
      }
      EXPECT_EQ(Run(), 255);
      if (c.previous) {
        EXPECT_EQ(FileBytes(IdFileName), OldContent);
        EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
      } else {
        EXPECT_TRUE(DirectoryEntries().empty());
      }
    }
  }
}

TEST_F(IdFormTest, TerminationNotedDuringTheFormEndsItAtTheNextOutput) {
  WriteFileBytes(IdFileName, OldContent);
  StartIn(ColourScheme);
  console::NoteSignal(SIGTERM);
  EXPECT_EQ(ExitCodeOf([] { EnterIdentification(); }), 128 + SIGTERM);
  EXPECT_EQ(FileBytes(IdFileName), OldContent);
  EXPECT_EQ(DirectoryEntries(), std::set<std::string>{IdFileName});
}

}  // namespace
