#include "app/display_selection.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "support/console_fixture.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/display.h"

namespace {

const std::string Question = "Sehen Sie in dieser Box 16 verschiedene Farben? (J/N)";

class SchemeChoice : public ConsoleTest {
 protected:
  explicit SchemeChoice(bool colors = true) : ConsoleTest(colors) {}
  void SetUp() override {
    ConsoleTest::SetUp();
    DetectDisplay();
    InitDialogColors();
  }
  void ExpectColorScheme() {
    EXPECT_EQ(LabelAttr, 0x70);
    EXPECT_EQ(NormalAttr, 0x07);
    EXPECT_EQ(TitleAttr, 0x4E);
    EXPECT_EQ(DialogColors, ColorDialogPreset);
  }
  void ExpectMonochromeScheme() {
    EXPECT_EQ(LabelAttr, 0x07);
    EXPECT_EQ(NormalAttr, 0x07);
    EXPECT_EQ(TitleAttr, 0x70);
    EXPECT_EQ(DialogColors, MonoDialogPreset);
  }
  // The colour test as the user saw it when the program waited for the answer.
  static bool ColorTestWasShown(const FakeTerminal& shown) {
    return shown.shows > 0 && shown.shown[console::CellIndex(23, 12)].ch == 0xC9;
  }
};

class SchemeChoiceWithoutColors : public SchemeChoice {
 protected:
  SchemeChoiceWithoutColors() : SchemeChoice(false) {}
};

TEST_F(SchemeChoice, ColorTestBoxStandsAtItsCellsInItsAttributes) {
  terminal().Type("j");
  ChooseDisplayScheme("");
  const console::Screen& screen = terminal().shown;
  auto row = [&](int x, int y, int n) {
    std::string chars;
    for (int i = 0; i < n; ++i) {
      chars.push_back(static_cast<char>(screen[console::CellIndex(x, y) + i].ch));
    }
    return chars;
  };
  EXPECT_EQ(row(23, 12, 34), "\xC9" + std::string(32, '\xCD') + "\xBB");
  EXPECT_EQ(row(23, 13, 34), "\xBA" + std::string(32, '\xDB') + "\xBA");
  EXPECT_EQ(row(23, 14, 34), "\xC8" + std::string(32, '\xCD') + "\xBC");
  EXPECT_EQ(row(22, 12, 1), " ");
  EXPECT_EQ(row(57, 13, 1), " ");
  for (int x = 23; x <= 56; ++x) {
    EXPECT_EQ(screen[console::CellIndex(x, 12)].attr, 0x07) << x;
    EXPECT_EQ(screen[console::CellIndex(x, 14)].attr, 0x07) << x;
  }
  EXPECT_EQ(screen[console::CellIndex(23, 13)].attr, 0x07);
  EXPECT_EQ(screen[console::CellIndex(56, 13)].attr, 0x07);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(screen[console::CellIndex(24 + 2 * i, 13)].attr, i) << "block " << i;
    EXPECT_EQ(screen[console::CellIndex(25 + 2 * i, 13)].attr, i) << "block " << i;
  }
  EXPECT_EQ(row(13, 10, 53), Question);
  EXPECT_EQ(screen[console::CellIndex(13, 10)].attr, 0x07);
  EXPECT_EQ(terminal().shownCursorColumn, 66);
  EXPECT_EQ(terminal().shownCursorRow, 10);
  EXPECT_EQ(row(1, 15, 1), " ") << "nothing below the box";
  ExpectColorScheme();
  EXPECT_EQ(SavedVideoMode, console::StartupVideoMode());
}

TEST_F(SchemeChoice, OnlyJAndNAnswerAndEveryDeliveredCharacterIsTested) {
  // Scan code 0x4E (keypad plus) is delivered after its 0 as the character N, so it
  // answers like N; the J after it is never read.
  terminal().Press({'x', KeyEnter, 27, KeyLeft, ExtendedKeyBase + 'N', 'J'});
  ChooseDisplayScheme("");
  EXPECT_EQ(terminal().keysRead, 5);
  ExpectMonochromeScheme();
}

TEST_F(SchemeChoice, AnswersChooseTheScheme) {
  struct Case {
    const char* answer;
    bool color;
  };
  for (Case c : {Case{"J", true}, Case{"j", true}, Case{"N", false}, Case{"n", false}}) {
    console::Start(terminal());
    DetectDisplay();
    InitDialogColors();
    terminal().Type(c.answer);
    ChooseDisplayScheme("");
    if (c.color) {
      ExpectColorScheme();
      EXPECT_EQ(CellAt(23, 12).ch, 0xC9) << "the box stays until the form clears it";
    } else {
      ExpectMonochromeScheme();
      EXPECT_EQ(CellAt(23, 12).ch, ' ') << "the mode set cleared the box";
    }
  }
}

TEST_F(SchemeChoice, ParametersDecideBeforeTheTest) {
  struct Case {
    const char* parameter;
    bool colorTest;
    bool color;
  };
  for (Case c :
       {Case{"/m", false, false}, Case{"/M", false, false}, Case{"/MONO", false, false},
        Case{"/mono", false, false}, Case{"/Mono", false, false}, Case{"INSTALL", false, true},
        Case{"install", true, true}, Case{"Install", true, true}, Case{"/MO", true, true},
        Case{"/MONO2", true, true}, Case{"", true, true}}) {
    console::Start(terminal());
    DetectDisplay();
    InitDialogColors();
    terminal().shows = 0;
    if (c.colorTest) {
      terminal().Type("j");
    }
    ChooseDisplayScheme(c.parameter);
    EXPECT_EQ(ColorTestWasShown(terminal()), c.colorTest) << c.parameter;
    EXPECT_EQ(terminal().keysRead > 0, c.colorTest) << c.parameter;
    terminal().keysRead = 0;
    if (c.color) {
      ExpectColorScheme();
    } else {
      ExpectMonochromeScheme();
    }
  }
}

TEST_F(SchemeChoice, BreakAtTheQuestionEndsWith255) {
  terminal().PressBreak();
  EXPECT_EQ(ExitCodeOf([] { ChooseDisplayScheme(""); }), 255);
  EXPECT_EQ(terminal().releasedOutput, "^C\r\n");
}

TEST_F(SchemeChoiceWithoutColors, IsMonochromeWhateverTheParameter) {
  for (const char* parameter : {"", "INSTALL", "/M"}) {
    console::Start(terminal());
    DetectDisplay();
    InitDialogColors();
    ChooseDisplayScheme(parameter);
    EXPECT_EQ(terminal().keysRead, 0) << parameter;
    ExpectMonochromeScheme();
  }
}

}  // namespace
