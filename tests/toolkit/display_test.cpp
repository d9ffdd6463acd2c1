#include "toolkit/display.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/console.h"
#include "support/console_fixture.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/keys.h"
#include "toolkit/message_box.h"
#include "toolkit/video.h"

namespace {

class ColorDisplay : public ConsoleTest {};
class MonochromeDisplay : public ConsoleTest {
 protected:
  MonochromeDisplay() : ConsoleTest(false) {}
};

TEST_F(ColorDisplay, IsDetectedWithItsBufferAndColorPreset) {
  console::MoveCursor(7, 9);
  console::CurrentAttr = 0x1E;
  DetectDisplay();
  InitDialogColors();
  EXPECT_TRUE(IsColorDisplay);
  EXPECT_EQ(DialogColors, ColorDialogPreset);
  EXPECT_EQ(console::CursorColumn(), 7) << "detection leaves the console alone";
  EXPECT_EQ(console::CursorRow(), 9);
  EXPECT_EQ(console::CurrentAttr, 0x1E);
  terminal().Type("x");
  console::ReadKeyChar();
  EXPECT_TRUE(terminal().shownBrightBackground) << "blinking is off: bit 7 brightens";
}

TEST_F(MonochromeDisplay, IsDetectedWithItsBufferAndMonoPreset) {
  DetectDisplay();
  InitDialogColors();
  EXPECT_FALSE(IsColorDisplay);
  EXPECT_EQ(DialogColors, MonoDialogPreset);
  EXPECT_EQ(console::StartupVideoMode(), console::MonochromeTextMode);
}

// On either display the console's output and the toolkit's direct drawing land in the one
// cell buffer that the terminal shows, each cell at its own (x, y).
class DetectedDisplay : public ConsoleTest, public ::testing::WithParamInterface<bool> {
 protected:
  DetectedDisplay() : ConsoleTest(GetParam()) {}
};

TEST_P(DetectedDisplay, ConsoleAndToolkitWriteTheSameCells) {
  DetectDisplay();
  console::CurrentAttr = 0x1E;
  console::MoveCursor(79, 3);
  console::WriteText("ABC");   // C wraps to the next row
  PutText(80, 3, 0x70, "DE");  // over the B, on past the row's end over the C
  PutText(3, 4, 0x4F, "F");
  terminal().Type("x");
  console::ReadKeyChar();
  auto shown = [&](int x, int y) { return terminal().shown[console::CellIndex(x, y)]; };
  EXPECT_EQ(shown(79, 3), (console::Cell{'A', 0x1E}));
  EXPECT_EQ(shown(80, 3), (console::Cell{'D', 0x70}));
  EXPECT_EQ(shown(1, 4), (console::Cell{'E', 0x70}));
  EXPECT_EQ(shown(2, 4), (console::Cell{' ', 0x07}));
  EXPECT_EQ(shown(3, 4), (console::Cell{'F', 0x4F}));
  EXPECT_EQ(terminal().shownCursorColumn, 2) << "the console's cursor went on behind its C";
  EXPECT_EQ(terminal().shownCursorRow, 4);
}

INSTANTIATE_TEST_SUITE_P(ColorOrNot, DetectedDisplay, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Color" : "Monochrome");
                         });

TEST(DialogColorsTest, SetDialogColorsTakesTheTenRolesInFieldOrder) {
  SetDialogColors(1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
  EXPECT_EQ(DialogColors, (DialogColorSet{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(DialogColors.FrownAttr, 6) << "the frown comes before the smile";
  EXPECT_EQ(DialogColors.SmileAttr, 7);
  SetDialogColors(ColorDialogPreset);
  SetDialogColors(MonoDialogPreset);
  EXPECT_EQ(DialogColors, MonoDialogPreset) << "all ten fields replaced";
}

// What a box shows on each display after start-up: the roles of its preset.
struct PresetCase {
  const char* name;
  bool colors;
  std::int16_t icon;
  Attr iconAttr;
  Attr frame;     // and the button boxes
  Attr message;   // and the buttons not highlighted
  Attr selected;  // the highlighted button
};

std::ostream& operator<<(std::ostream& out, const PresetCase& c) { return out << c.name; }

class DialogPreset : public ConsoleTest, public ::testing::WithParamInterface<PresetCase> {
 protected:
  DialogPreset() : ConsoleTest(GetParam().colors) {}
  Attr ShownAttr(int x, int y) { return terminal().shown[console::CellIndex(x, y)].attr; }
};

TEST_P(DialogPreset, ColorsTheBoxDrawnOnThatDisplay) {
  const PresetCase& c = GetParam();
  DetectDisplay();
  InitDialogColors();
  terminal().Press(KeyEnter);
  MessageBox(c.icon, "Text", 1, "A|B");
  EXPECT_EQ(ShownAttr(19, 7), c.frame) << "frame";
  EXPECT_EQ(ShownAttr(28, 8), c.frame) << "panel inside";
  EXPECT_EQ(ShownAttr(29, 14), c.frame) << "button box";
  EXPECT_EQ(ShownAttr(29, 8), c.message) << "text";
  EXPECT_EQ(ShownAttr(30, 15), c.selected) << "highlighted button";
  EXPECT_EQ(ShownAttr(42, 15), c.message) << "other button";
  EXPECT_EQ(ShownAttr(23, 8), c.iconAttr) << "icon";
}

INSTANTIATE_TEST_SUITE_P(
    Displays, DialogPreset,
    ::testing::Values(PresetCase{"ColorExclamation", true, IconExclamation, 0x31, 0x30, 0x30, 0x70},
                      PresetCase{"ColorQuestion", true, IconQuestion, 0x3E, 0x30, 0x30, 0x70},
                      PresetCase{"ColorStop", true, IconStop, 0x4F, 0x30, 0x30, 0x70},
                      PresetCase{"ColorSmile", true, IconSmile, 0x30, 0x30, 0x30, 0x70},
                      PresetCase{"ColorFrown", true, IconFrown, 0x47, 0x30, 0x30, 0x70},
                      PresetCase{"MonoStop", false, IconStop, 0x07, 0x07, 0x07, 0x70},
                      PresetCase{"MonoSmile", false, IconSmile, 0x07, 0x07, 0x07, 0x70},
                      PresetCase{"MonoFrown", false, IconFrown, 0x70, 0x07, 0x07, 0x70}),
    [](const ::testing::TestParamInfo<PresetCase>& info) { return std::string(info.param.name); });

}  // namespace
