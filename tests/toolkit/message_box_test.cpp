/*
 * Checks what the message box has painted by the time it first waits for a key: frame, icon, text
 * lines with their colour markup, and button row. Each test opens the box through the fixture,
 * which stops it at that wait, and then compares the shown characters and attributes with byte
 * strings built by Bytes and Repeat. The parameterized suites keep expected cells in case structs,
 * and their test bodies lay these over blank panel rows.
 */
#include "toolkit/message_box.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "toolkit/message_box_fixture.h"

namespace {

using MessageBoxShown = MessageBoxTest;

TEST_F(MessageBoxShown, DrawsTheDoubleFrameOverABlankPanel) {
  OpenUntilWaiting(-1, "", 1, "OK");
  const ScreenArea& panel = MessagePanel;
  const int inside = panel.Width() - 2;
  EXPECT_EQ(ShownChars(panel.left, panel.top, panel.Width()),
            Bytes({0xC9}) + Repeat(inside, 0xCD) + Bytes({0xBB}));
  EXPECT_EQ(ShownChars(panel.left, panel.bottom, panel.Width()),
            Bytes({0xC8}) + Repeat(inside, 0xCD) + Bytes({0xBC}));
  // The blank interior is checked down to row 13 only, since the button's box stands in rows 14 to
  // 16. Kind -1 draws no icon, so these rows hold nothing else.
  for (int row = panel.top + 1; row <= 13; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(ShownChars(panel.left, row, panel.Width()),
              Bytes({0xBA}) + Repeat(inside, ' ') + Bytes({0xBA}));
    EXPECT_EQ(ShownAttrs(panel.left, row, panel.Width()), Repeat(panel.Width(), Roles.FrameAttr));
  }
  EXPECT_EQ(ShownAttrs(panel.left, panel.top, panel.Width()),
            Repeat(panel.Width(), Roles.FrameAttr));
  EXPECT_EQ(ShownAttrs(panel.left, panel.bottom, panel.Width()),
            Repeat(panel.Width(), Roles.FrameAttr));
  // The pattern was laid down before the box opened, so these cells must still match it. A frame
  // that reaches one cell too far on any side changes one of the four probes.
  for (auto [x, y] : {std::pair{panel.left - 1, panel.top},
                      {panel.right + 1, panel.bottom},
                      {panel.left, panel.top - 1},
                      {panel.left, panel.bottom + 1}}) {
    EXPECT_EQ(Shown(x, y), PatternCell(console::CellIndex(x, y)))
        << "(" << x << ", " << y << ") is outside the panel";
  }
}

// The art has one string per screen row from row 8 down, with its first character at column. A
// string must end by column 26, because the test lays it over a row of six cells starting at 21.
struct IconCase {
  const char* name;
  std::int16_t kind;
  int column;
  Attr attr;
  std::vector<std::string> art;
};

// GoogleTest prints a failing case through this operator; without it the message would show the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const IconCase& c) { return out << c.name; }

class MessageBoxIcon : public MessageBoxTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(MessageBoxIcon, IsDrawnInItsRole) {
  const IconCase& c = GetParam();
  OpenUntilWaiting(c.kind, "", 1, "OK");
  // Expected columns 21 to 26 of rows 8 to 13: blank frame interior except the art.
  for (int row = 8; row <= 13; ++row) {
    // Starting from blanks also checks the cells beside a narrow icon. The exclamation mark has
    // offset 23 - 21 = 2, so its two characters fill places 2 and 3 while 0, 1, 4 and 5 stay in
    // the frame attribute.
    std::string chars = Repeat(6, ' ');
    std::string attrs = Repeat(6, Roles.FrameAttr);
    // A five-row icon leaves row 13 (art row 5) blank, the six-row frown fills it, and an empty
    // art leaves all six rows blank.
    const auto artRow = static_cast<std::size_t>(row - 8);
    if (artRow < c.art.size()) {
      const std::string& art = c.art[artRow];
      chars.replace(static_cast<std::size_t>(c.column - 21), art.size(), art);
      // Spaces inside the art take the icon's attribute too, such as the gap row above the
      // exclamation mark's dot.
      attrs.replace(static_cast<std::size_t>(c.column - 21), art.size(),
                    Repeat(static_cast<int>(art.size()), c.attr));
    }
    EXPECT_EQ(ShownChars(21, row, 6), chars) << "row " << row;
    EXPECT_EQ(ShownAttrs(21, row, 6), attrs) << "row " << row;
  }
}

// Kinds 5 and -1 are expected to draw nothing, so with no art their column and attribute play no
// part.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageBoxIcon,
    ::testing::Values(
        IconCase{"Exclamation",
                 IconExclamation,
                 23,
                 Roles.ExclamationAttr,
                 {Bytes({0xDB, 0xDB}), Bytes({0xDB, 0xDB}), Bytes({0xDB, 0xDB}), "  ",
                  Bytes({0xDB, 0xDB})}},
        IconCase{"Question",
                 IconQuestion,
                 21,
                 Roles.QuestionAttr,
                 {Bytes({0xDB, 0xDF, 0xDF, 0xDF, 0xDB}), Bytes({0x20, 0x20, 0x20, 0x20, 0xDB}),
                  Bytes({0x20, 0x20, 0xDB, 0xDF, 0xDF}), Bytes({0x20, 0x20, 0xDF, 0x20, 0x20}),
                  Bytes({0x20, 0x20, 0xDC, 0x20, 0x20})}},
        IconCase{"Stop",
                 IconStop,
                 21,
                 Roles.StopAttr,
                 {Bytes({0xDC, 0xDF, 0xDF, 0xDF, 0xDF, 0xDC}),
                  Bytes({0xDD, 0x20, 0x20, 0x20, 0x20, 0xDE}),
                  Bytes({0xDD, 0x53, 0x54, 0x4F, 0x50, 0xDE}),
                  Bytes({0xDD, 0x20, 0x20, 0x20, 0x20, 0xDE}),
                  Bytes({0xDF, 0xDC, 0xDC, 0xDC, 0xDC, 0xDF})}},
        IconCase{"Smile",
                 IconSmile,
                 21,
                 Roles.SmileAttr,
                 {Bytes({0xDA, 0xC4, 0xC4, 0xC4, 0xC4, 0xBF}),
                  Bytes({0xB3, 0xDC, 0x20, 0x20, 0xDC, 0xB3}),
                  Bytes({0xB3, 0x20, 0xDE, 0xDD, 0x20, 0xB3}),
                  Bytes({0xB3, 0xDF, 0xDC, 0xDC, 0xDF, 0xB3}),
                  Bytes({0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xD9})}},
        IconCase{"Frown",
                 IconFrown,
                 21,
                 Roles.FrownAttr,
                 {Bytes({0xDA, 0xC4, 0xC4, 0xC4, 0xC4, 0xBF}),
                  Bytes({0xB3, 0x5C, 0x20, 0x20, 0x2F, 0xB3}),
                  Bytes({0xB3, 0xDF, 0x20, 0x20, 0xDF, 0xB3}),
                  Bytes({0xB3, 0x20, 0xDF, 0xDF, 0x20, 0xB3}),
                  Bytes({0xB3, 0xDC, 0xDF, 0xDF, 0xDC, 0xB3}),
                  Bytes({0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xD9})}},
        IconCase{"NoneForKind5", 5, 21, 0, {}}, IconCase{"NoneForKindMinus1", -1, 21, 0, {}}),
    [](const ::testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

// Each leading bar ends an empty line, so the question falls on row 8 + 2 = 10. Its three leading
// spaces are kept, which puts the S at column 29 + 3 = 32, and its 24 characters leave 33 - 24 = 9
// blanks.
TEST_F(MessageBoxShown, ShowsTheConfirmationQuestion) {
  SetDialogColors(ColorDialogPreset);
  OpenUntilWaiting(IconStop, "||   Stimmt diese Eingabe?", 1, "    JA|   NEIN");
  EXPECT_EQ(TextRow(8), Repeat(33, ' '));
  EXPECT_EQ(TextRow(9), Repeat(33, ' '));
  EXPECT_EQ(TextRow(10), "   Stimmt diese Eingabe?" + Repeat(9, ' '));
  EXPECT_EQ(Shown(32, 10).ch, 'S');
  EXPECT_EQ(ShownAttrs(TextColumn, 10, 24), Repeat(24, ColorDialogPreset.MessageAttr));
  // The two boxes touch: one takes columns 29 to 40, the other 41 to 52, with the labels in the
  // ten columns between the sides.
  EXPECT_EQ(ShownChars(29, 14, 24), Bytes({0xDA}) + Repeat(10, 0xC4) + Bytes({0xBF, 0xDA}) +
                                        Repeat(10, 0xC4) + Bytes({0xBF}));
  EXPECT_EQ(ShownChars(30, 15, 10), "    JA    ");
  EXPECT_EQ(ShownChars(42, 15, 10), "   NEIN   ");
  EXPECT_EQ(ShownAttrs(30, 15, 10), Repeat(10, ColorDialogPreset.SelectedButtonAttr));
  EXPECT_EQ(ShownAttrs(42, 15, 10), Repeat(10, ColorDialogPreset.ButtonAttr));
  EXPECT_EQ(ShownChars(21, 10, 6), "\xDDSTOP\xDE");
  EXPECT_EQ(ShownAttrs(21, 10, 6), Repeat(6, ColorDialogPreset.StopAttr));
}

TEST_F(MessageBoxShown, ShowsTheOverwriteQuestion) {
  // The literal is split after \x9A because a hex escape takes in every hex digit that follows,
  // and the b and e of the next word are hex digits.
  OpenUntilWaiting(IconStop,
                   "|Das File PELu.ID existiert|bereits!|\x9A"
                   "berschreiben oder Abbruch?",
                   1, "Schreiben| ABBRUCH");
  EXPECT_EQ(TextRow(8), Repeat(33, ' '));
  EXPECT_EQ(TextRow(9), "Das File PELu.ID existiert" + Repeat(7, ' '));
  EXPECT_EQ(TextRow(10), "bereits!" + Repeat(25, ' '));
  EXPECT_EQ(TextRow(11),
            "\x9A"
            "berschreiben oder Abbruch?" +
                Repeat(6, ' '));
  EXPECT_EQ(TextRow(12), Repeat(33, ' '));
  EXPECT_EQ(ShownChars(30, 15, 10), "Schreiben ");
  EXPECT_EQ(ShownChars(42, 15, 10), " ABBRUCH  ");
}

// Line j stands in row 7 + j, so six lines fill rows 8 to 13 and a seventh would land in row 14. A
// lone button's box starts only at column 35, so spilled text would be visible at column 29.
TEST_F(MessageBoxShown, ShowsAtMostSixLines) {
  OpenUntilWaiting(-1, "L1|L2|L3|L4|L5|L6|L7|L8", 1, "OK");
  for (int j = 1; j <= 6; ++j) {
    EXPECT_EQ(TextRow(7 + j), "L" + std::to_string(j) + Repeat(31, ' '));
  }
  EXPECT_EQ(Shown(29, 14).ch, ' ') << "line 7 is not shown";
  EXPECT_EQ(Shown(29, 14).attr, Roles.FrameAttr);
  EXPECT_EQ(Shown(29, 15).ch, ' ');
}

TEST_F(MessageBoxShown, EmptyTextLeavesTheTextRowsBlank) {
  OpenUntilWaiting(IconQuestion, "", 1, "OK");
  for (int row = 8; row <= 13; ++row) {
    EXPECT_EQ(TextRow(row), Repeat(33, ' '));
    EXPECT_EQ(ShownAttrs(TextColumn, row, 33), Repeat(33, Roles.FrameAttr));
  }
}

// Both rows are given without padding; the test fills them up to 33 cells with blanks in the frame
// attribute. The attribute strings need one byte per shown character, not counting escapes.
struct LineCase {
  const char* name;
  std::string text;
  std::string row8;  // the 33 cells from column 29
  std::string attrs8;
  std::string row9;  // the next line's first characters
  std::string attrs9;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) { return out << c.name; }

// In the markup, 0x9F and two hex digits set the attribute of the characters after it, until the
// next escape or the end of the line.
std::vector<LineCase> LineCases() {
  const Attr m = Roles.MessageAttr;  // 0x17
  const Attr f = Roles.FrameAttr;
  const std::string esc = "\x9F";
  // Sixteen escapes of three bytes make 48. The limit of 50 characters counts them, so only AB of
  // ABCDE is left, in the colour of the last escape.
  std::string sixteenEscapes;
  for (int i = 0; i < 15; ++i) {
    sixteenEscapes += esc + "12";
  }
  sixteenEscapes += esc + "4E";
  // A digit 0 takes its nibble from the message attribute 0x17, not from the colour in force: 0E
  // gives 0x1E, and 50 after it gives 0x57, not 0x5E. A character that is no hex digit stands for
  // a real zero, so X7 gives 0x07. An escape cut short disappears together with its digit. When
  // more than 33 characters would show, 31 stay, 0xAF takes cell 32 in the colour of the character
  // it replaces, and cell 33 is blank.
  return {
      {"ColorPair", "a" + esc + "4Ebc|d", "abc", Bytes({m, 0x4E, 0x4E}), "d", Bytes({m})},
      {"ZeroZeroBackToTheMessageColor", esc + "4Ea" + esc + "00b", "ab", Bytes({0x4E, m}), "", ""},
      {"ZeroKeepsANibble", esc + "0Ea" + esc + "50b" + esc + "00c", "abc", Bytes({0x1E, 0x57, m}),
       "", ""},
      {"SmallHexLetters", esc + "1fa" + esc + "1Fb", "ab", Bytes({0x1F, 0x1F}), "", ""},
      {"NotADigitIsColor0", esc + "X7a" + esc + "7Zb", "ab", Bytes({0x07, 0x70}), "", ""},
      {"EscapeCutByTheLineEnd", "ab" + esc + "|cd", "ab", Bytes({m, m}), "cd", Bytes({m, m})},
      {"EscapeWithOneDigitAtTheLineEnd", "ab" + esc + "4|cd", "ab", Bytes({m, m}), "cd",
       Bytes({m, m})},
      {"EscapeAtTheTextEnd", "ab" + esc + "4", "ab", Bytes({m, m}), "", ""},
      {"ColorsEndWithTheLine", esc + "4Eab|cd", "ab", Bytes({0x4E, 0x4E}), "cd", Bytes({m, m})},
      {"Only50CharactersOfALine", sixteenEscapes + "ABCDE", "AB", Bytes({0x4E, 0x4E}), "", ""},
      {"ControlCharactersAsGlyphs", "\x01\x07\x09|", "\x01\x07\x09", Bytes({m, m, m}), "", ""},
      {"ThirtyThreeCharactersFillTheLine", Repeat(33, 'x'), Repeat(33, 'x'), Repeat(33, m), "", ""},
      {"ThirtyFourCharactersAreCut", Repeat(31, 'x') + "yzw", Repeat(31, 'x') + "\xAF ",
       Repeat(32, m) + Bytes({f}), "", ""},
      {"TheCutMarkKeepsItsColor", Repeat(31, 'x') + esc + "4Eyzw", Repeat(31, 'x') + "\xAF",
       Repeat(31, m) + Bytes({0x4E}), "", ""},
      {"EscapesTakeNoCell", Repeat(32, 'x') + esc + "4Ey", Repeat(32, 'x') + "y",
       Repeat(32, m) + Bytes({0x4E}), "", ""},
  };
}

class MessageBoxLine : public MessageBoxTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(MessageBoxLine, ShowsItsCharactersInTheirColorMarkup) {
  const LineCase& c = GetParam();
  const Attr f = Roles.FrameAttr;
  OpenUntilWaiting(-1, c.text, 1, "OK");
  // Neither row may be longer than 33 characters, because Repeat would turn a negative count into
  // a huge size.
  const int n8 = static_cast<int>(c.row8.size());
  const int n9 = static_cast<int>(c.row9.size());
  EXPECT_EQ(TextRow(8), c.row8 + Repeat(33 - n8, ' '));
  EXPECT_EQ(ShownAttrs(TextColumn, 8, n8), c.attrs8);
  EXPECT_EQ(ShownAttrs(TextColumn + n8, 8, 33 - n8), Repeat(33 - n8, f));
  EXPECT_EQ(TextRow(9), c.row9 + Repeat(33 - n9, ' '));
  EXPECT_EQ(ShownAttrs(TextColumn, 9, n9), c.attrs9);
  // The last text cell is column 29 + 32 = 61, so a line running one cell too far would overwrite
  // this border.
  EXPECT_EQ(Shown(MessagePanel.right, 8).ch, 0xBA) << "the right border stays";
}

INSTANTIATE_TEST_SUITE_P(Markup, MessageBoxLine, ::testing::ValuesIn(LineCases()),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                           return std::string(info.param.name);
                         });

// The entries of boxes and shownLabels belong together by index. Each shown label must be exactly
// ten characters, or the replace in the test would change the row's length.
struct ButtonCase {
  const char* name;
  std::string labels;
  std::int16_t defaultButton;
  std::vector<int> boxes;  // left columns
  std::vector<std::string> shownLabels;
  int highlighted;  // 1-based
};

std::ostream& operator<<(std::ostream& out, const ButtonCase& c) { return out << c.name; }

class MessageBoxButtons : public MessageBoxTest,
                          public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(MessageBoxButtons, StandInARowWithTheDefaultHighlighted) {
  const ButtonCase& c = GetParam();
  const ScreenArea& panel = MessagePanel;
  OpenUntilWaiting(-1, "", c.defaultButton, c.labels);
  std::string row14 = Bytes({0xBA}) + Repeat(panel.Width() - 2, ' ') + Bytes({0xBA});
  std::string row15 = row14;
  std::string row16 = row14;
  std::string attrs15 = Repeat(panel.Width(), Roles.FrameAttr);
  for (std::size_t k = 0; k < c.boxes.size(); ++k) {
    const auto at = static_cast<std::size_t>(c.boxes[k] - panel.left);
    row14.replace(at, 12, Bytes({0xDA}) + Repeat(10, 0xC4) + Bytes({0xBF}));
    row15.replace(at, 12, Bytes({0xB3}) + c.shownLabels[k] + Bytes({0xB3}));
    row16.replace(at, 12, Bytes({0xC0}) + Repeat(10, 0xC4) + Bytes({0xD9}));
    // The index k counts from 0 and highlighted from 1, hence the k + 1. The highlight covers the
    // ten label cells only; the sides keep the button box attribute.
    attrs15.replace(
        at, 12,
        Bytes({Roles.ButtonBoxAttr}) +
            Repeat(10, static_cast<int>(k) + 1 == c.highlighted ? Roles.SelectedButtonAttr
                                                                : Roles.ButtonAttr) +
            Bytes({Roles.ButtonBoxAttr}));
  }
  EXPECT_EQ(ShownChars(panel.left, 14, panel.Width()), row14);
  EXPECT_EQ(ShownChars(panel.left, 15, panel.Width()), row15);
  EXPECT_EQ(ShownChars(panel.left, 16, panel.Width()), row16);
  EXPECT_EQ(ShownAttrs(panel.left, 15, panel.Width()), attrs15);
  for (int col = panel.right + 1; col <= 80; ++col) {
    EXPECT_EQ(Shown(col, 14), PatternCell(console::CellIndex(col, 14))) << "column " << col;
  }
}

// The boxes are centred as a group: n buttons start at column 41 - 6 * n, which gives 35, 29 and
// 23. Labels after the third are dropped, and each label is cut or padded to ten characters. A
// closing bar adds one more, empty button. A default that names no existing button, such as 0, -3
// or 4 of 3, highlights the first.
INSTANTIATE_TEST_SUITE_P(
    Labels, MessageBoxButtons,
    ::testing::Values(
        ButtonCase{"One", "OK", 1, {35}, {"OK        "}, 1},
        ButtonCase{"EmptyLabels", "", 1, {35}, {"          "}, 1},
        ButtonCase{"Two", "    JA|   NEIN", 2, {29, 41}, {"    JA    ", "   NEIN   "}, 2},
        ButtonCase{
            "Three", "A|B|C", 2, {23, 35, 47}, {"A         ", "B         ", "C         "}, 2},
        ButtonCase{"AnEmptyMiddleLabel",
                   "A||B",
                   3,
                   {23, 35, 47},
                   {"A         ", "          ", "B         "},
                   3},
        ButtonCase{
            "ALongLabelIsCut", "Ueberschreiben|X", 1, {29, 41}, {"Ueberschre", "X         "}, 1},
        ButtonCase{
            "AClosingBarAddsAnEmptyButton", "A|", 1, {29, 41}, {"A         ", "          "}, 1},
        ButtonCase{"MoreThanThreeLabelsAreCut",
                   "A|B|C|D|E",
                   1,
                   {23, 35, 47},
                   {"A         ", "B         ", "C         "},
                   1},
        ButtonCase{"DefaultBelowTheButtons", "A|B", 0, {29, 41}, {"A         ", "B         "}, 1},
        ButtonCase{"DefaultAboveTheButtons",
                   "A|B|C",
                   4,
                   {23, 35, 47},
                   {"A         ", "B         ", "C         "},
                   1},
        ButtonCase{"NegativeDefault", "A", -3, {35}, {"A         "}, 1}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

}  // namespace
