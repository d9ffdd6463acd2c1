#include "toolkit/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "support/console_fixture.h"
#include "support/screen_pattern.h"
#include "toolkit/dialog_colors.h"
#include "toolkit/keys.h"
#include "toolkit/video.h"

namespace {

// Every role its own attribute, so that each cell shows which role painted it.
constexpr DialogColorSet Roles{.FrameAttr = 0x10,
                               .ButtonBoxAttr = 0x21,
                               .ExclamationAttr = 0x32,
                               .QuestionAttr = 0x43,
                               .StopAttr = 0x54,
                               .FrownAttr = 0x65,
                               .SmileAttr = 0x76,
                               .MessageAttr = 0x17,
                               .SelectedButtonAttr = 0x28,
                               .ButtonAttr = 0x39};

constexpr int TextColumn = 29;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) {
    s.push_back(static_cast<char>(b));
  }
  return s;
}

std::string Repeat(int count, int ch) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(ch));
}

class MessageBoxTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    SetDialogColors(Roles);
    FillPattern();
  }

  // Opens the box and stops it where it first waits for a key; the screen then shows it.
  void OpenUntilWaiting(std::int16_t icon, const std::string& text, std::int16_t defaultButton,
                        const std::string& labels, std::initializer_list<KeyCode> keys = {}) {
    terminal().Press(keys);
    EXPECT_THROW(MessageBox(icon, ByteString(text), defaultButton, ByteString(labels)),
                 FakeTerminal::ScriptEnded);
  }

  std::string ShownChars(int x, int y, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) {
      s.push_back(static_cast<char>(Shown(x + i, y).ch));
    }
    return s;
  }
  std::string ShownAttrs(int x, int y, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) {
      s.push_back(static_cast<char>(Shown(x + i, y).attr));
    }
    return s;
  }
  // What the terminal showed when the program last waited for a key.
  console::Cell Shown(int x, int y) {
    return terminal().shown[static_cast<std::size_t>(console::CellIndex(x, y))];
  }
  // The text row from column 29 to the right border's left neighbour.
  std::string TextRow(int row) { return ShownChars(TextColumn, row, 33); }
};

using MessageBoxShown = MessageBoxTest;

TEST_F(MessageBoxShown, DrawsTheDoubleFrameOverABlankPanel) {
  OpenUntilWaiting(-1, "", 1, "OK");
  EXPECT_EQ(ShownChars(19, 7, 44), Bytes({0xC9}) + Repeat(42, 0xCD) + Bytes({0xBB}));
  EXPECT_EQ(ShownChars(19, 17, 44), Bytes({0xC8}) + Repeat(42, 0xCD) + Bytes({0xBC}));
  for (int row = 8; row <= 13; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(ShownChars(19, row, 44), Bytes({0xBA}) + Repeat(42, ' ') + Bytes({0xBA}));
    EXPECT_EQ(ShownAttrs(19, row, 44), Repeat(44, Roles.FrameAttr));
  }
  EXPECT_EQ(ShownAttrs(19, 7, 44), Repeat(44, Roles.FrameAttr));
  EXPECT_EQ(ShownAttrs(19, 17, 44), Repeat(44, Roles.FrameAttr));
  EXPECT_EQ(Shown(18, 7), PatternCell(console::CellIndex(18, 7))) << "nothing left of the panel";
  EXPECT_EQ(Shown(63, 17), PatternCell(console::CellIndex(63, 17)));
  EXPECT_EQ(Shown(19, 6), PatternCell(console::CellIndex(19, 6)));
  EXPECT_EQ(Shown(19, 18), PatternCell(console::CellIndex(19, 18)));
}

struct IconCase {
  std::int16_t kind;
  int column;
  Attr attr;
  std::vector<std::string> art;
};

TEST_F(MessageBoxShown, DrawsEachIconInItsRole) {
  const IconCase cases[] = {
      {IconExclamation,
       23,
       Roles.ExclamationAttr,
       {Bytes({0xDB, 0xDB}), Bytes({0xDB, 0xDB}), Bytes({0xDB, 0xDB}), "  ", Bytes({0xDB, 0xDB})}},
      {IconQuestion,
       21,
       Roles.QuestionAttr,
       {Bytes({0xDB, 0xDF, 0xDF, 0xDF, 0xDB}), Bytes({0x20, 0x20, 0x20, 0x20, 0xDB}),
        Bytes({0x20, 0x20, 0xDB, 0xDF, 0xDF}), Bytes({0x20, 0x20, 0xDF, 0x20, 0x20}),
        Bytes({0x20, 0x20, 0xDC, 0x20, 0x20})}},
      {IconStop,
       21,
       Roles.StopAttr,
       {Bytes({0xDC, 0xDF, 0xDF, 0xDF, 0xDF, 0xDC}), Bytes({0xDD, 0x20, 0x20, 0x20, 0x20, 0xDE}),
        Bytes({0xDD, 0x53, 0x54, 0x4F, 0x50, 0xDE}), Bytes({0xDD, 0x20, 0x20, 0x20, 0x20, 0xDE}),
        Bytes({0xDF, 0xDC, 0xDC, 0xDC, 0xDC, 0xDF})}},
      {IconSmile,
       21,
       Roles.SmileAttr,
       {Bytes({0xDA, 0xC4, 0xC4, 0xC4, 0xC4, 0xBF}), Bytes({0xB3, 0xDC, 0x20, 0x20, 0xDC, 0xB3}),
        Bytes({0xB3, 0x20, 0xDE, 0xDD, 0x20, 0xB3}), Bytes({0xB3, 0xDF, 0xDC, 0xDC, 0xDF, 0xB3}),
        Bytes({0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xD9})}},
      {IconFrown,
       21,
       Roles.FrownAttr,
       {Bytes({0xDA, 0xC4, 0xC4, 0xC4, 0xC4, 0xBF}), Bytes({0xB3, 0x5C, 0x20, 0x20, 0x2F, 0xB3}),
        Bytes({0xB3, 0xDF, 0x20, 0x20, 0xDF, 0xB3}), Bytes({0xB3, 0x20, 0xDF, 0xDF, 0x20, 0xB3}),
        Bytes({0xB3, 0xDC, 0xDF, 0xDF, 0xDC, 0xB3}), Bytes({0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xD9})}},
      {5, 21, 0, {}},
      {-1, 21, 0, {}},
  };
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.kind);
    console::Start(terminal());
    FillPattern();
    OpenUntilWaiting(c.kind, "", 1, "OK");
    // Expected columns 21 to 26 of rows 8 to 13: blank frame interior except the art.
    for (int row = 8; row <= 13; ++row) {
      std::string chars = Repeat(6, ' ');
      std::string attrs = Repeat(6, Roles.FrameAttr);
      const auto artRow = static_cast<std::size_t>(row - 8);
      if (artRow < c.art.size()) {
        const std::string& art = c.art[artRow];
        chars.replace(static_cast<std::size_t>(c.column - 21), art.size(), art);
        attrs.replace(static_cast<std::size_t>(c.column - 21), art.size(),
                      Repeat(static_cast<int>(art.size()), c.attr));
      }
      EXPECT_EQ(ShownChars(21, row, 6), chars) << "row " << row;
      EXPECT_EQ(ShownAttrs(21, row, 6), attrs) << "row " << row;
    }
  }
}

TEST_F(MessageBoxShown, ShowsTheConfirmationQuestion) {
  SetDialogColors(ColorDialogPreset);
  OpenUntilWaiting(IconStop, "||   Stimmt diese Eingabe?", 1, "    JA|   NEIN");
  EXPECT_EQ(TextRow(8), Repeat(33, ' '));
  EXPECT_EQ(TextRow(9), Repeat(33, ' '));
  EXPECT_EQ(TextRow(10), "   Stimmt diese Eingabe?" + Repeat(9, ' '));
  EXPECT_EQ(Shown(32, 10).ch, 'S');
  EXPECT_EQ(ShownAttrs(TextColumn, 10, 24), Repeat(24, ColorDialogPreset.MessageAttr));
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

struct LineCase {
  const char* name;
  std::string text;
  std::string row8;  // the 33 cells from column 29
  std::string attrs8;
  std::string row9;  // the next line's first characters
  std::string attrs9;
};

TEST_F(MessageBoxShown, ShowsLinesWithTheirColourMarkup) {
  const Attr m = Roles.MessageAttr;  // 0x17
  const Attr f = Roles.FrameAttr;
  const std::string esc = "\x9F";
  const std::string sixteenEscapes = [&] {
    std::string s;
    for (int i = 0; i < 15; ++i) {
      s += esc + "12";
    }
    return s + esc + "4E";
  }();
  const LineCase cases[] = {
      {"colour pair", "a" + esc + "4Ebc|d", "abc", Bytes({m, 0x4E, 0x4E}), "d", Bytes({m})},
      {"00 back to the message colour", esc + "4Ea" + esc + "00b", "ab", Bytes({0x4E, m}), "", ""},
      {"0 keeps a nibble", esc + "0Ea" + esc + "50b" + esc + "00c", "abc", Bytes({0x1E, 0x57, m}),
       "", ""},
      {"small hex letters", esc + "1fa" + esc + "1Fb", "ab", Bytes({0x1F, 0x1F}), "", ""},
      {"not a digit is colour 0", esc + "X7a" + esc + "7Zb", "ab", Bytes({0x07, 0x70}), "", ""},
      {"escape cut by the line end", "ab" + esc + "|cd", "ab", Bytes({m, m}), "cd", Bytes({m, m})},
      {"escape with one digit at the line end", "ab" + esc + "4|cd", "ab", Bytes({m, m}), "cd",
       Bytes({m, m})},
      {"escape at the text end", "ab" + esc + "4", "ab", Bytes({m, m}), "", ""},
      {"colours end with the line", esc + "4Eab|cd", "ab", Bytes({0x4E, 0x4E}), "cd",
       Bytes({m, m})},
      {"only 50 characters of a line", sixteenEscapes + "ABCDE", "AB", Bytes({0x4E, 0x4E}), "", ""},
      {"control characters as glyphs", "\x01\x07\x09|", "\x01\x07\x09", Bytes({m, m, m}), "", ""},
      {"33 characters fill the line", Repeat(33, 'x'), Repeat(33, 'x'), Repeat(33, m), "", ""},
      {"34 characters are cut", Repeat(31, 'x') + "yzw", Repeat(31, 'x') + "\xAF ",
       Repeat(32, m) + Bytes({f}), "", ""},
      {"the cut mark keeps its colour", Repeat(31, 'x') + esc + "4Eyzw", Repeat(31, 'x') + "\xAF",
       Repeat(31, m) + Bytes({0x4E}), "", ""},
      {"escapes take no cell", Repeat(32, 'x') + esc + "4Ey", Repeat(32, 'x') + "y",
       Repeat(32, m) + Bytes({0x4E}), "", ""},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    console::Start(terminal());
    FillPattern();
    OpenUntilWaiting(-1, c.text, 1, "OK");
    const int n8 = static_cast<int>(c.row8.size());
    const int n9 = static_cast<int>(c.row9.size());
    EXPECT_EQ(TextRow(8), c.row8 + Repeat(33 - n8, ' '));
    EXPECT_EQ(ShownAttrs(TextColumn, 8, n8), c.attrs8);
    EXPECT_EQ(ShownAttrs(TextColumn + n8, 8, 33 - n8), Repeat(33 - n8, f));
    EXPECT_EQ(TextRow(9), c.row9 + Repeat(33 - n9, ' '));
    EXPECT_EQ(ShownAttrs(TextColumn, 9, n9), c.attrs9);
    EXPECT_EQ(Shown(62, 8).ch, 0xBA) << "the right border stays";
  }
}

struct ButtonCase {
  const char* name;
  std::string labels;
  std::int16_t defaultButton;
  std::vector<int> boxes;  // left columns
  std::vector<std::string> shownLabels;
  int highlighted;  // 1-based
};

TEST_F(MessageBoxShown, DrawsTheButtonsInARowAndHighlightsTheDefault) {
  const ButtonCase cases[] = {
      {"one", "OK", 1, {35}, {"OK        "}, 1},
      {"empty labels", "", 1, {35}, {"          "}, 1},
      {"two", "    JA|   NEIN", 2, {29, 41}, {"    JA    ", "   NEIN   "}, 2},
      {"three", "A|B|C", 2, {23, 35, 47}, {"A         ", "B         ", "C         "}, 2},
      {"an empty middle label",
       "A||B",
       3,
       {23, 35, 47},
       {"A         ", "          ", "B         "},
       3},
      {"a long label is cut", "Ueberschreiben|X", 1, {29, 41}, {"Ueberschre", "X         "}, 1},
      {"a closing bar adds an empty button", "A|", 1, {29, 41}, {"A         ", "          "}, 1},
      {"more than three labels are cut",
       "A|B|C|D|E",
       1,
       {23, 35, 47},
       {"A         ", "B         ", "C         "},
       1},
      {"default below the buttons", "A|B", 0, {29, 41}, {"A         ", "B         "}, 1},
      {"default above the buttons",
       "A|B|C",
       4,
       {23, 35, 47},
       {"A         ", "B         ", "C         "},
       1},
      {"negative default", "A", -3, {35}, {"A         "}, 1},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    console::Start(terminal());
    FillPattern();
    OpenUntilWaiting(-1, "", c.defaultButton, c.labels);
    std::string row14 = Bytes({0xBA}) + Repeat(42, ' ') + Bytes({0xBA});
    std::string row15 = row14;
    std::string row16 = row14;
    std::string attrs15 = Repeat(44, Roles.FrameAttr);
    for (std::size_t k = 0; k < c.boxes.size(); ++k) {
      const auto at = static_cast<std::size_t>(c.boxes[k] - 19);
      row14.replace(at, 12, Bytes({0xDA}) + Repeat(10, 0xC4) + Bytes({0xBF}));
      row15.replace(at, 12, Bytes({0xB3}) + c.shownLabels[k] + Bytes({0xB3}));
      row16.replace(at, 12, Bytes({0xC0}) + Repeat(10, 0xC4) + Bytes({0xD9}));
      attrs15.replace(
          at, 12,
          Bytes({Roles.ButtonBoxAttr}) +
              Repeat(10, static_cast<int>(k) + 1 == c.highlighted ? Roles.SelectedButtonAttr
                                                                  : Roles.ButtonAttr) +
              Bytes({Roles.ButtonBoxAttr}));
    }
    EXPECT_EQ(ShownChars(19, 14, 44), row14);
    EXPECT_EQ(ShownChars(19, 15, 44), row15);
    EXPECT_EQ(ShownChars(19, 16, 44), row16);
    EXPECT_EQ(ShownAttrs(19, 15, 44), attrs15);
    for (int col = 63; col <= 80; ++col) {
      EXPECT_EQ(Shown(col, 14), PatternCell(console::CellIndex(col, 14))) << "column " << col;
    }
  }
}

TEST_F(MessageBoxShown, MovesTheHighlightWithTheCursorKeys) {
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

TEST_F(MessageBoxTest, ReturnsTheButtonHighlightedAtEnter) {
  const ChoiceCase cases[] = {
      {"one button, Enter", "OK", 1, {}, 1},
      {"one button ignores Left and Right", "OK", 1, {KeyLeft, KeyRight, KeyRight}, 1},
      {"default taken", "    JA|   NEIN", 2, {}, 2},
      {"right", "    JA|   NEIN", 1, {KeyRight}, 2},
      {"right twice wraps", "    JA|   NEIN", 1, {KeyRight, KeyRight}, 1},
      {"left from the first wraps", "    JA|   NEIN", 1, {KeyLeft}, 2},
      {"three, left wraps to the last", "A|B|C", 1, {KeyLeft}, 3},
      {"three, right from the last wraps", "A|B|C", 3, {KeyRight}, 1},
      {"other keys change nothing",
       "A|B|C",
       2,
       {27, ' ', 'j', KeyHome, KeyEnd, ExtendedKeyBase + 72, ExtendedKeyBase + 80},
       2},
      {"the empty last button can be chosen", "A|", 1, {KeyLeft}, 2},
      {"default out of range starts on the first", "A|B|C", 7, {KeyRight}, 2},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (KeyCode key : c.keys) {
      terminal().Press(key);
    }
    terminal().Press(KeyEnter);
    EXPECT_EQ(MessageBox(IconStop, "Frage", c.defaultButton, ByteString(c.labels)), c.result);
  }
}

TEST_F(MessageBoxTest, DropsKeysTypedBeforeTheBoxWasComplete) {
  terminal().TypeAhead({KeyEnter, KeyRight, 'x'});
  terminal().Press({KeyRight, KeyRight, KeyEnter});
  EXPECT_EQ(MessageBox(IconStop, "Frage", 1, "A|B|C"), 3);
  EXPECT_EQ(terminal().keysRead, 6);
}

TEST_F(MessageBoxTest, LeavesScreenCursorWindowAndAttributeAsBefore) {
  struct CursorCase {
    const char* name;
    int left, top, right, bottom;  // the caller's window
    int column, row;               // its cursor, window-relative
  };
  for (CursorCase c : {CursorCase{"whole screen", 1, 1, 80, 25, 40, 12},
                       CursorCase{"under the panel", 1, 1, 80, 25, 30, 10},
                       CursorCase{"narrow window", 20, 18, 62, 18, 11, 1}}) {
    SCOPED_TRACE(c.name);
    FillPattern();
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
}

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

TEST(HexDigitValueTest, DecodesMarkupDigits) {
  struct Digit {
    std::uint8_t ch;
    std::uint8_t value;
  };
  for (Digit d : {Digit{'0', 0}, Digit{'9', 9}, Digit{'A', 10}, Digit{'F', 15}, Digit{'a', 42},
                  Digit{'f', 47}, Digit{'G', 0}, Digit{'g', 0}, Digit{'/', 0}, Digit{':', 0},
                  Digit{'@', 0}, Digit{0x9F, 0}, Digit{' ', 0}}) {
    EXPECT_EQ(HexDigitValue(d.ch), d.value) << "digit " << int{d.ch};
  }
}

}  // namespace
