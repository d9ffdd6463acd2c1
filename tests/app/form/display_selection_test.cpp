#include "app/form/display_selection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/console.h"
#include "support/color_answers.h"
#include "support/console_fixture.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/display.h"
#include "toolkit/keys.h"
#include "toolkit/message_box.h"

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

class SchemeAnswer : public SchemeChoice, public ::testing::WithParamInterface<ColorAnswer> {};

TEST_P(SchemeAnswer, ChoosesTheScheme) {
  terminal().Type(GetParam().key);
  ChooseDisplayScheme("");
  if (GetParam().color) {
    ExpectColorScheme();
    EXPECT_EQ(CellAt(23, 12).ch, 0xC9) << "the box stays until the form clears it";
  } else {
    ExpectMonochromeScheme();
    EXPECT_EQ(CellAt(23, 12).ch, ' ') << "the mode set cleared the box";
  }
}

INSTANTIATE_TEST_SUITE_P(JOrN, SchemeAnswer, ColorAnswers(), ColorAnswerName);

struct Parameter {
  const char* name;
  const char* parameter;
  bool colorTest;
  bool color;
};

std::ostream& operator<<(std::ostream& out, const Parameter& p) { return out << p.name; }

class SchemeParameter : public SchemeChoice, public ::testing::WithParamInterface<Parameter> {};

TEST_P(SchemeParameter, DecidesBeforeTheTest) {
  terminal().shows = 0;
  if (GetParam().colorTest) {
    terminal().Type("j");
  }
  ChooseDisplayScheme(GetParam().parameter);
  EXPECT_EQ(ColorTestWasShown(terminal()), GetParam().colorTest);
  EXPECT_EQ(terminal().keysRead > 0, GetParam().colorTest);
  if (GetParam().color) {
    ExpectColorScheme();
  } else {
    ExpectMonochromeScheme();
  }
}

INSTANTIATE_TEST_SUITE_P(FirstParameter, SchemeParameter,
                         ::testing::Values(Parameter{"SlashSmallM", "/m", false, false},
                                           Parameter{"SlashM", "/M", false, false},
                                           Parameter{"SlashMono", "/MONO", false, false},
                                           Parameter{"SlashSmallMono", "/mono", false, false},
                                           Parameter{"SlashMixedMono", "/Mono", false, false},
                                           Parameter{"Install", "INSTALL", false, true},
                                           Parameter{"SmallInstall", "install", true, true},
                                           Parameter{"MixedInstall", "Install", true, true},
                                           Parameter{"SlashMo", "/MO", true, true},
                                           Parameter{"SlashMono2", "/MONO2", true, true},
                                           Parameter{"None", "", true, true}),
                         [](const ::testing::TestParamInfo<Parameter>& info) {
                           return std::string(info.param.name);
                         });

// The boxes read the dialog colours each time they draw: the scheme's change shows in the
// very next box.
TEST_F(SchemeChoice, TheNextBoxAfterTheChangeToMonochromeShowsItsPreset) {
  ChooseDisplayScheme("INSTALL");
  auto shownAttr = [&](int x, int y) { return terminal().shown[console::CellIndex(x, y)].attr; };
  terminal().Press(KeyEnter);
  MessageBox(IconFrown, "Text", 1, "A|B");
  EXPECT_EQ(shownAttr(19, 7), ColorDialogPreset.FrameAttr);
  EXPECT_EQ(shownAttr(23, 8), ColorDialogPreset.FrownAttr);
  EXPECT_EQ(shownAttr(42, 15), ColorDialogPreset.ButtonAttr);
  SelectMonochrome();
  terminal().Press(KeyEnter);
  MessageBox(IconFrown, "Text", 1, "A|B");
  EXPECT_EQ(shownAttr(19, 7), MonoDialogPreset.FrameAttr);
  EXPECT_EQ(shownAttr(23, 8), MonoDialogPreset.FrownAttr);
  EXPECT_EQ(shownAttr(42, 15), MonoDialogPreset.ButtonAttr);
}

TEST_F(SchemeChoice, BreakAtTheQuestionEndsWith255) {
  terminal().PressBreak();
  EXPECT_EQ(ExitCodeOf([] { ChooseDisplayScheme(""); }), 255);
  EXPECT_EQ(terminal().releasedOutput, "^C\r\n");
}

class SchemeWithoutColors : public SchemeChoiceWithoutColors,
                            public ::testing::WithParamInterface<Parameter> {};

TEST_P(SchemeWithoutColors, IsMonochromeWhateverTheParameter) {
  ChooseDisplayScheme(GetParam().parameter);
  EXPECT_EQ(terminal().keysRead, 0);
  ExpectMonochromeScheme();
}

INSTANTIATE_TEST_SUITE_P(FirstParameter, SchemeWithoutColors,
                         ::testing::Values(Parameter{"None", "", false, false},
                                           Parameter{"Install", "INSTALL", false, false},
                                           Parameter{"SlashM", "/M", false, false}),
                         [](const ::testing::TestParamInfo<Parameter>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
