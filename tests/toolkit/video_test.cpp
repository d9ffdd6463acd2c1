/*
 * Checks the routines that write to and read from the screen buffer directly. The fixture fills
 * the screen with a pattern and keeps a copy; a test draws, enters the cells it expects to change
 * into the copy, and compares the two whole screens, so a stray write anywhere fails. Runs
 * continue from column 80 into the next row and stop at the last cell of the screen. The final
 * tests cover the cursor, window and current attribute, which drawing must not touch.
 */
#include "toolkit/video.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/console_fixture.h"
#include "support/screen_pattern.h"

namespace {

class VideoDrawing : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    FillPattern();
    // The copy has to be taken after the pattern is laid down, or every cell would count as
    // different.
    expected_ = ScreenBuffer;
  }

  void Expect(int x, int y, std::uint8_t ch, Attr attr) { SetCell(expected_, x, y, ch, attr); }
  void ExpectAttr(int x, int y, Attr attr) {
    expected_[static_cast<std::size_t>(console::CellIndex(x, y))].attr = attr;
  }
  // Expectations add up over a test: cells entered before an earlier call are still expected here,
  // so a later drawing call must leave them alone unless they are entered anew.
  void ExpectScreen() { EXPECT_EQ(DifferingCells(expected_, ScreenBuffer), ""); }

  console::Screen expected_{};
};

TEST_F(VideoDrawing, PutTextWritesItsCellsAndNothingElse) {
  PutText(5, 3, 0x1E, "Hi");
  Expect(5, 3, 'H', 0x1E);
  Expect(6, 3, 'i', 0x1E);
  ExpectScreen();
  PutText(5, 3, 0x4F, "");
  ExpectScreen();
}

// A case must draw exactly the three cells listed below. The call is wrapped in a function without
// parameters so that writers with different signatures share one test body.
struct RunCase {
  const char* name;
  std::function<void()> draw;
  // Per cell of the run (79,1), (80,1), (1,2): character and attribute afterwards;
  // -1 keeps the pattern.
  std::vector<std::pair<int, int>> cells;
};

std::ostream& operator<<(std::ostream& out, const RunCase& c) { return out << c.name; }

class VideoRun : public VideoDrawing, public ::testing::WithParamInterface<RunCase> {};

TEST_P(VideoRun, PastColumn80GoesOnInTheNextRow) {
  // With 80 columns to a row these three cells are neighbours in the buffer, although the third is
  // at the left edge of the next row.
  const int runIndex[] = {console::CellIndex(79, 1), console::CellIndex(80, 1),
                          console::CellIndex(1, 2)};
  GetParam().draw();
  for (int k = 0; k < 3; ++k) {
    auto& cell = expected_[static_cast<std::size_t>(runIndex[k])];
    const auto [ch, attr] = GetParam().cells[static_cast<std::size_t>(k)];
    // PaintAttrs has no character to write, so its cases give -1 here and the character of the
    // pattern stays expected.
    if (ch >= 0) {
      cell.ch = static_cast<std::uint8_t>(ch);
    }
    cell.attr = static_cast<Attr>(attr);
  }
  ExpectScreen();
}

INSTANTIATE_TEST_SUITE_P(Writers, VideoRun,
                         ::testing::Values(RunCase{"PutText",
                                                   [] { PutText(79, 1, 0x1E, "abc"); },
                                                   {{'a', 0x1E}, {'b', 0x1E}, {'c', 0x1E}}},
                                           RunCase{"FillRun",
                                                   [] { FillRun(79, 1, 3, '#', 0x2A); },
                                                   {{'#', 0x2A}, {'#', 0x2A}, {'#', 0x2A}}},
                                           RunCase{"WriteCells",
                                                   [] { WriteCells(79, 1, "xyz", "\x11\x22\x33"); },
                                                   {{'x', 0x11}, {'y', 0x22}, {'z', 0x33}}},
                                           RunCase{"PaintAttrs",
                                                   [] { PaintAttrs(79, 1, 3, 1, 0x5C); },
                                                   {{-1, 0x5C}, {-1, 0x5C}, {-1, 0x5C}}}),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                           return std::string(info.param.name);
                         });

// At counts from 1, so At(3) is the third cell of the run, which is column 1 of row 2.
TEST_F(VideoDrawing, ReadCellsPastColumn80GoOnInTheNextRow) {
  EXPECT_EQ(ReadCellChars(79, 1, 3), ByteString(Chars(79, 1, 3)));
  EXPECT_EQ(ReadCellChars(79, 1, 3).At(3), CellAt(1, 2).ch);
  EXPECT_EQ(ReadCellAttrs(79, 1, 3).At(3), CellAt(1, 2).attr);
}

// Only two of the five cells fit after column 79 of the last row. The text then overwrites the
// second of them with its x, and y and z are dropped. Reading does not shorten its result in the
// same way: the string keeps the requested length.
TEST_F(VideoDrawing, RunsAtTheEndOfTheScreenStopAtTheLastCell) {
  FillRun(79, 25, 5, '#', 0x2A);
  PutText(80, 25, 0x1E, "xyz");
  Expect(79, 25, '#', 0x2A);
  Expect(80, 25, 'x', 0x1E);
  ExpectScreen();
  EXPECT_EQ(ReadCellChars(80, 25, 3).Length(), 3) << "off-screen cells read as zero";
  EXPECT_EQ(ReadCellChars(80, 25, 3).At(2), 0);
}

// Column 80 is the edge case: the step to the next cell must be a whole row, not one cell, which
// would put the second character at column 1.
TEST_F(VideoDrawing, FillColumnGoesDownOneRowAtATime) {
  FillColumn(80, 2, 3, 0xB3, 0x30);
  Expect(80, 2, 0xB3, 0x30);
  Expect(80, 3, 0xB3, 0x30);
  Expect(80, 4, 0xB3, 0x30);
  ExpectScreen();
  FillColumn(7, 25, 1, '!', 0x01);
  Expect(7, 25, '!', 0x01);
  ExpectScreen();
}

TEST_F(VideoDrawing, CountsOfZeroWriteNothing) {
  FillRun(10, 10, 0, '#', 0x2A);
  FillColumn(10, 10, 0, '#', 0x2A);
  WriteCells(10, 10, "", "\x11\x22");
  ExpectScreen();
  // The same call with a count of 1 does write, so the unchanged screen above is due to the zero
  // counts.
  FillRun(10, 10, 1, '#', 0x2A);
  Expect(10, 10, '#', 0x2A);
  ExpectScreen();
}

TEST_F(VideoDrawing, ReadCellsGiveTheRunsCharactersOrAttributes) {
  EXPECT_TRUE(ReadCellChars(19, 7, 0).Empty());
  EXPECT_TRUE(ReadCellAttrs(19, 7, 0).Empty());
  ByteString chars = ReadCellChars(19, 7, 44);
  ByteString attrs = ReadCellAttrs(19, 7, 44);
  ASSERT_EQ(chars.Length(), 44);
  ASSERT_EQ(attrs.Length(), 44);
  EXPECT_EQ(chars, ByteString(Chars(19, 7, 44)));
  EXPECT_EQ(attrs, ByteString(Attrs(19, 7, 44)));
  // The 44th cell of a run from column 19 is at 19 + 43 = 62.
  EXPECT_EQ(chars.At(44), CellAt(62, 7).ch);
  ExpectScreen();
}

// The 20 cells run from column 70 to 80 of row 3 and on to column 9 of row 4. The fill covers all
// of them, so a match can only come from the restore. Just these cells are compared, because the
// fill and the box also change others that nothing puts back.
TEST_F(VideoDrawing, WriteCellsPutsBackWhatReadCellsSaved) {
  ByteString chars = ReadCellChars(70, 3, 20);
  ByteString attrs = ReadCellAttrs(70, 3, 20);
  FillRun(60, 3, 40, ' ', 0x00);
  DrawBox(70, 2, 12, 3, "ab", true, 0x1F, 0x4E);
  WriteCells(70, 3, chars, attrs);
  for (int k = 0; k < 20; ++k) {
    const int index = console::CellIndex(70, 3) + k;
    EXPECT_EQ(ScreenBuffer[static_cast<std::size_t>(index)], PatternCell(index)) << "cell " << k;
  }
}

// There is one attribute more than there are characters; the text sets the length, so column 42
// keeps its pattern.
TEST_F(VideoDrawing, WriteCellsTakesOneAttributePerCharacter) {
  WriteCells(40, 12, "AB", "\x1E\x4F\x70");
  Expect(40, 12, 'A', 0x1E);
  Expect(41, 12, 'B', 0x4F);
  ExpectScreen();
}

// Each row of the area is a run of its own that starts again at x. Four cells from column 78 take
// 78 to 80 and then column 1 of the row below, so the second row begins at column 78 of row 6 and
// ends at column 1 of row 7.
TEST_F(VideoDrawing, PaintAttrsChangesAttributesOnlyRowByRowFromX) {
  PaintAttrs(78, 5, 4, 2, 0x70);
  for (int r = 5; r <= 6; ++r) {
    ExpectAttr(78, r, 0x70);
    ExpectAttr(79, r, 0x70);
    ExpectAttr(80, r, 0x70);
    ExpectAttr(1, r + 1, 0x70);
  }
  ExpectScreen();
  PaintAttrs(30, 15, 10, 1, 0x1F);
  for (int c = 30; c < 40; ++c) {
    ExpectAttr(c, 15, 0x1F);
  }
  ExpectScreen();
}

// The first five values are the arguments for DrawBox, where an x or y of 0 asks for centring; the
// last four are the place and size expected after centring and raising to the minimum.
struct BoxCase {
  const char* name;
  std::uint8_t x, y, width, height;
  bool isDouble;
  int left, top, w, h;  // where the frame lands
};

std::ostream& operator<<(std::ostream& out, const BoxCase& c) { return out << c.name; }

class VideoBox : public VideoDrawing, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(VideoBox, DrawsOnlyTheFrame) {
  const BoxCase& c = GetParam();
  DrawBox(c.x, c.y, c.width, c.height, "", c.isDouble, 0x1E, 0x4F);
  const std::uint8_t h = c.isDouble ? 0xCD : 0xC4;
  const std::uint8_t v = c.isDouble ? 0xBA : 0xB3;
  const int right = c.left + c.w - 1;
  const int bottom = c.top + c.h - 1;
  // The edges leave out the corners, which have characters of their own. At the smallest size, 2
  // by 2, neither loop runs and only the corners are expected.
  for (int col = c.left + 1; col < right; ++col) {
    Expect(col, c.top, h, 0x1E);
    Expect(col, bottom, h, 0x1E);
  }
  for (int row = c.top + 1; row < bottom; ++row) {
    Expect(c.left, row, v, 0x1E);
    Expect(right, row, v, 0x1E);
  }
  Expect(c.left, c.top, c.isDouble ? 0xC9 : 0xDA, 0x1E);
  Expect(right, c.top, c.isDouble ? 0xBB : 0xBF, 0x1E);
  Expect(c.left, bottom, c.isDouble ? 0xC8 : 0xC0, 0x1E);
  Expect(right, bottom, c.isDouble ? 0xBC : 0xD9, 0x1E);
  ExpectScreen();
}

// A centred box starts at (80 - width) / 2 + 1, rounded down: (80 - 44) / 2 + 1 = 19, and likewise
// (25 - 11) / 2 + 1 = 8 for the top. Sizes below 2 are raised to 2, but only after centring: a
// width of 0 gives column 41, where 2 would have given 40.
INSTANTIATE_TEST_SUITE_P(
    Sizes, VideoBox,
    ::testing::Values(BoxCase{"Single12x3", 10, 4, 12, 3, false, 10, 4, 12, 3},
                      BoxCase{"Double12x3", 10, 4, 12, 3, true, 10, 4, 12, 3},
                      BoxCase{"Centred44x11", 0, 0, 44, 11, true, 19, 8, 44, 11},
                      BoxCase{"Centred12x3", 0, 0, 12, 3, false, 35, 12, 12, 3},
                      BoxCase{"CentredWidth0ThenRaised", 0, 5, 0, 4, false, 41, 5, 2, 4},
                      BoxCase{"Centred80Wide", 0, 3, 80, 3, false, 1, 3, 80, 3},
                      BoxCase{"Centred79Wide", 0, 3, 79, 3, false, 1, 3, 79, 3},
                      BoxCase{"Centred25High", 5, 0, 4, 25, false, 5, 1, 4, 25},
                      BoxCase{"Centred24High", 5, 0, 4, 24, true, 5, 1, 4, 24},
                      BoxCase{"RaisedTo2x2", 30, 20, 1, 0, false, 30, 20, 2, 2},
                      BoxCase{"CornersAlone2x2", 30, 20, 2, 2, true, 30, 20, 2, 2}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

struct TitleCase {
  const char* name;
  const char* title;
  bool isDouble;
  int bracketLeft;  // column relative to x
};

std::ostream& operator<<(std::ostream& out, const TitleCase& c) { return out << c.name; }

class VideoBoxTitle : public VideoDrawing, public ::testing::WithParamInterface<TitleCase> {};

// The left bracket stands at 5 - length / 2, rounded down, so an odd length leaves the spare edge
// cell on the left. "Ja!" has brackets at 4 and 4 + 3 + 1 = 8, with four cells before them and
// three after.
TEST_P(VideoBoxTitle, IsCentredBetweenBrackets) {
  const TitleCase& c = GetParam();
  const int x = 20;
  DrawBox(x, 6, 12, 3, c.title, c.isDouble, 0x1E, 0x4F);
  const int length = static_cast<int>(std::string(c.title).size());
  const std::uint8_t edge = c.isDouble ? 0xCD : 0xC4;
  std::string top = Chars(x, 6, 12);
  std::string expectedTop = std::string(1, static_cast<char>(c.isDouble ? 0xC9 : 0xDA)) +
                            std::string(10, static_cast<char>(edge)) +
                            std::string(1, static_cast<char>(c.isDouble ? 0xBB : 0xBF));
  expectedTop[static_cast<std::size_t>(c.bracketLeft)] =
      static_cast<char>(c.isDouble ? 0xB5 : 0xB4);
  expectedTop.replace(static_cast<std::size_t>(c.bracketLeft + 1), static_cast<std::size_t>(length),
                      c.title);
  expectedTop[static_cast<std::size_t>(c.bracketLeft + length + 1)] =
      static_cast<char>(c.isDouble ? 0xC6 : 0xC3);
  EXPECT_EQ(top, expectedTop);
  std::string attrs = Attrs(x, 6, 12);
  for (int i = 0; i < 12; ++i) {
    // The brackets belong to the frame and keep its attribute; only the title's own characters
    // take the second one.
    bool inTitle = i > c.bracketLeft && i <= c.bracketLeft + length;
    EXPECT_EQ(static_cast<Attr>(attrs[static_cast<std::size_t>(i)]), inTitle ? 0x4F : 0x1E)
        << "cell " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Titles, VideoBoxTitle,
                         ::testing::Values(TitleCase{"TwoSingle", "OK", false, 4},
                                           TitleCase{"TwoDouble", "OK", true, 4},
                                           TitleCase{"ThreeSingle", "Ja!", false, 4},
                                           TitleCase{"ThreeDouble", "Ja!", true, 4},
                                           TitleCase{"FiveSingle", "Menue", false, 3}),
                         [](const ::testing::TestParamInfo<TitleCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(VideoDrawing, DrawingLeavesCursorWindowAndAttributeAlone) {
  // The drawing calls below use screen coordinates and reach cells outside this window, while the
  // cursor position counts from the window's corner. The window is read back zero-based, hence 9,
  // 4, 69, 19.
  console::SetWindow(10, 5, 70, 20);
  console::MoveCursor(7, 3);
  console::CurrentAttr = 0x5A;
  PutText(1, 1, 0x1E, "abc");
  FillRun(1, 25, 80, '#', 0x11);
  FillColumn(80, 1, 25, '|', 0x22);
  PaintAttrs(1, 1, 80, 25, 0x33);
  WriteCells(5, 5, "xy", "\x01\x02");
  DrawBox(0, 0, 44, 11, "Titel", true, 0x44, 0x55);
  ReadCellChars(1, 1, 255);
  ReadCellAttrs(1, 1, 255);
  EXPECT_EQ(console::CursorColumn(), 7);
  EXPECT_EQ(console::CursorRow(), 3);
  EXPECT_EQ(console::CurrentAttr, 0x5A);
  EXPECT_EQ(console::CurrentWindow(), (console::Window{9, 4, 69, 19}));
}

// The parking place, column 2 of row 27, is below the 25 rows of the screen.
TEST_F(VideoDrawing, HideCursorParksTheCursorOffTheScreen) {
  console::MoveCursor(40, 12);
  HideCursor();
  EXPECT_EQ(console::CursorColumn(), 2);
  EXPECT_EQ(console::CursorRow(), 27);
  console::MoveCursor(console::CursorColumn(), console::CursorRow());
  EXPECT_EQ(console::CursorRow(), 27) << "handing the place back keeps it hidden";
  // The terminal takes note of the cursor when the program waits for a key, so a read is needed
  // before the checks. The key is queued first so that the read can return.
  terminal().Type("x");
  console::ReadKeyChar();
  EXPECT_EQ(terminal().shownCursorColumn, 2);
  EXPECT_EQ(terminal().shownCursorRow, 27);
  ExpectScreen();

  // The window's corner (20, 18) counts as (1, 1), so positions are the screen's less 19 columns
  // and 17 rows. The parked column comes out as 2 - 19 = -17, so code that saves the cursor must
  // allow negative values.
  console::SetWindow(20, 18, 62, 18);
  HideCursor();
  EXPECT_EQ(console::CursorColumn(), 2 - 19) << "reported relative to the window";
  EXPECT_EQ(console::CursorRow(), 27 - 17);
}

}  // namespace
