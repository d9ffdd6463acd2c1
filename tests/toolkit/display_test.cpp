#include "toolkit/display.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/console.h"
#include "support/console_fixture.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/keys.h"
#include "toolkit/message_box.h"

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
  EXPECT_EQ(VideoBufferOffset, 0x8000);
  EXPECT_TRUE(console::DirectToBuffer);
  EXPECT_FALSE(console::RetraceWait);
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
  EXPECT_EQ(VideoBufferOffset, 0x0000);
  EXPECT_EQ(DialogColors, MonoDialogPreset);
  EXPECT_EQ(console::StartupVideoMode(), console::MonochromeTextMode);
}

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
