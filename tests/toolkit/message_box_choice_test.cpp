// The box while the user chooses: the highlight, the result, and what the box leaves
// behind when it closes.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "toolkit/message_box.h"
#include "toolkit/message_box_fixture.h"
#include "toolkit/video.h"

namespace {

TEST_F(MessageBoxTest, MovesTheHighlightWithTheCursorKeys) {
  OpenUntilWaiting(-1, "", 1, "A|B|C", {KeyRight, 'x', KeyLeft, KeyLeft, 27});
  EXPECT_EQ(ShownAttrs(24, 15, 10), Repeat(10, Roles.ButtonAttr));
  EXPECT_EQ(ShownAttrs(36, 15, 10), Repeat(10, Roles.ButtonAttr));
  EXPECT_EQ(ShownAttrs(48, 15, 10), Repeat(10, Roles.SelectedButtonAttr)) << "Left wrapped";
  EXPECT_EQ(ShownChars(48, 15, 10), "C         ") << "the label's characters stay";
}

struct ChoiceCase {
  const char* name;
  std::string labels;
  std::int16_t defaultButton;
  std::vector<KeyCode> keys;  // Enter follows
  std::int16_t result;
};

std::ostream& operator<<(std::ostream& out, const ChoiceCase& c) { return out << c.name; }

class MessageBoxChoice : public MessageBoxTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(MessageBoxChoice, ReturnsTheButtonHighlightedAtEnter) {
  for (KeyCode key : GetParam().keys) {
    terminal().Press(key);
  }
  terminal().Press(KeyEnter);
  EXPECT_EQ(MessageBox(IconStop, "Frage", GetParam().defaultButton, ByteString(GetParam().labels)),
            GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MessageBoxChoice,
    ::testing::Values(
        ChoiceCase{"OneButtonEnter", "OK", 1, {}, 1},
        ChoiceCase{"OneButtonIgnoresLeftAndRight", "OK", 1, {KeyLeft, KeyRight, KeyRight}, 1},
        ChoiceCase{"DefaultTaken", "    JA|   NEIN", 2, {}, 2},
        ChoiceCase{"Right", "    JA|   NEIN", 1, {KeyRight}, 2},
        ChoiceCase{"RightTwiceWraps", "    JA|   NEIN", 1, {KeyRight, KeyRight}, 1},
        ChoiceCase{"LeftFromTheFirstWraps", "    JA|   NEIN", 1, {KeyLeft}, 2},
        ChoiceCase{"ThreeLeftWrapsToTheLast", "A|B|C", 1, {KeyLeft}, 3},
        ChoiceCase{"ThreeRightFromTheLastWraps", "A|B|C", 3, {KeyRight}, 1},
        ChoiceCase{"OtherKeysChangeNothing",
                   "A|B|C",
                   2,
                   {27, ' ', 'j', KeyHome, KeyEnd, ExtendedKeyBase + 72, ExtendedKeyBase + 80},
                   2},
        ChoiceCase{"TheEmptyLastButtonCanBeChosen", "A|", 1, {KeyLeft}, 2},
        ChoiceCase{"DefaultOutOfRangeStartsOnTheFirst", "A|B|C", 7, {KeyRight}, 2}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST_F(MessageBoxTest, DropsKeysTypedBeforeTheBoxWasComplete) {
  terminal().TypeAhead({KeyEnter, KeyRight, 'x'});
  terminal().Press({KeyRight, KeyRight, KeyEnter});
  EXPECT_EQ(MessageBox(IconStop, "Frage", 1, "A|B|C"), 3);
  EXPECT_EQ(terminal().keysRead, 6);
}

struct CallerCase {
  const char* name;
  int left, top, right, bottom;  // the caller's window
  int column, row;               // its cursor, window-relative
};

std::ostream& operator<<(std::ostream& out, const CallerCase& c) { return out << c.name; }

class MessageBoxCaller : public MessageBoxTest, public ::testing::WithParamInterface<CallerCase> {};

TEST_P(MessageBoxCaller, GetsScreenCursorWindowAndAttributeBackAsBefore) {
  const CallerCase& c = GetParam();
  const console::Screen before = ScreenBuffer;
  console::SetWindow(c.left, c.top, c.right, c.bottom);
  console::MoveCursor(c.column, c.row);
  console::CurrentAttr = 0x5A;
  terminal().Press({KeyRight, KeyEnter});
  EXPECT_EQ(MessageBox(IconFrown,
                       "x|\x9F"
                       "4Ey|z",
                       1, "A|B|C"),
            2);
  EXPECT_EQ(DifferingCells(before, ScreenBuffer), "");
  EXPECT_EQ(console::CursorColumn(), c.column);
  EXPECT_EQ(console::CursorRow(), c.row);
  EXPECT_EQ(console::CurrentAttr, 0x5A);
  EXPECT_EQ(console::CurrentWindow(),
            (console::Window{c.left - 1, c.top - 1, c.right - 1, c.bottom - 1}));
}

INSTANTIATE_TEST_SUITE_P(Windows, MessageBoxCaller,
                         ::testing::Values(CallerCase{"WholeScreen", 1, 1, 80, 25, 40, 12},
                                           CallerCase{"CursorUnderThePanel", 1, 1, 80, 25, 30, 10},
                                           CallerCase{"NarrowWindow", 20, 18, 62, 18, 11, 1}),
                         [](const ::testing::TestParamInfo<CallerCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(MessageBoxTest, HidesTheCursorWhileOpenAndKeepsAHiddenOneHidden) {
  console::MoveCursor(40, 12);
  terminal().Press(KeyEnter);
  MessageBox(IconStop, "", 1, "OK");
  EXPECT_EQ(terminal().shownCursorRow, 27) << "hidden while the box waits";
  EXPECT_EQ(console::CursorColumn(), 40);

  HideCursor();
  terminal().Press(KeyEnter);
  MessageBox(IconStop, "", 1, "OK");
  EXPECT_EQ(console::CursorColumn(), 2);
  EXPECT_EQ(console::CursorRow(), 27);
}

struct Digit {
  std::uint8_t ch;
  std::uint8_t value;
};

std::ostream& operator<<(std::ostream& out, const Digit& d) { return out << int{d.ch}; }

class HexDigitValueTest : public ::testing::TestWithParam<Digit> {};

TEST_P(HexDigitValueTest, DecodesAMarkupDigit) {
  EXPECT_EQ(HexDigitValue(GetParam().ch), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Digits, HexDigitValueTest,
                         ::testing::Values(Digit{'0', 0}, Digit{'9', 9}, Digit{'A', 10},
                                           Digit{'F', 15}, Digit{'a', 42}, Digit{'f', 47},
                                           Digit{'G', 0}, Digit{'g', 0}, Digit{'/', 0},
                                           Digit{':', 0}, Digit{'@', 0}, Digit{0x9F, 0},
                                           Digit{' ', 0}),
                         [](const ::testing::TestParamInfo<Digit>& info) {
                           return "Byte" + std::to_string(int{info.param.ch});
                         });

}  // namespace
