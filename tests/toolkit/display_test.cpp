#include "toolkit/display.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "support/console_fixture.h"
#include "toolkit/dialog_colors.h"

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

TEST(DialogColorsTest, PresetsHoldTheTenRolesInArgumentOrder) {
  SetDialogColors(1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
  EXPECT_EQ(DialogColors, (DialogColorSet{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(DialogColors.FrownAttr, 6) << "the frown comes before the smile";
  EXPECT_EQ(DialogColors.SmileAttr, 7);

  SetDialogColors(ColorDialogPreset);
  EXPECT_EQ(DialogColors.SelectedButtonAttr, 0x70);
  EXPECT_EQ(DialogColors.StopAttr, 0x4F);
  EXPECT_EQ(DialogColors.FrownAttr, 0x47);
  EXPECT_EQ(DialogColors.QuestionAttr, 0x3E);
  EXPECT_EQ(DialogColors.ExclamationAttr, 0x31);
  SetDialogColors(MonoDialogPreset);
  EXPECT_EQ(DialogColors, MonoDialogPreset) << "all ten fields replaced";
  EXPECT_EQ(DialogColors.SelectedButtonAttr, 0x70);
  EXPECT_EQ(DialogColors.FrownAttr, 0x70);
  EXPECT_EQ(DialogColors.FrameAttr, 0x07);
}

}  // namespace
