// From the start to the form: the colour test, the scheme it chooses, and the parameters
// and terminals that skip it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "support/color_answers.h"
#include "support/hex.h"
#include "support/xterm_colors.h"

namespace {

using e2e::CellView;
using e2e::Key;
using e2e::PtySession;
using e2e::WaitForColorQuestion;

constexpr int Black = 0;
constexpr int LightGrey = 7;

using StartupTest = E2eTest;

bool ShowsColorTest(const PtySession& s) { return s.Text(13, 10, 9) == "Sehen Sie"; }

// Nothing of the colour test was ever sent to the terminal.
void ExpectNoColorTestEverShown(const PtySession& s) {
  EXPECT_EQ(s.Output().find("Sehen Sie"), std::string::npos) << s.Dump();
  EXPECT_EQ(s.Output().find(e2e::Utf8(U'\u2554')), std::string::npos) << "box corner sent";
}

// The colour test is gone and the whole form is there, not just its title: the rows
// below may still be on their way.
::testing::AssertionResult WaitForFormAfterColorTest(PtySession& s) {
  return s.WaitFor(
      [&] {
        return s.ScreenContains("ID-File Eingabe") && s.ScreenContains("4. Zeile:") &&
               !s.ScreenContains("Sehen Sie");
      },
      "the form");
}

// The colour a cell shows where the PC has a full block: the block glyph in its
// foreground, or a blank in reverse video.
int BlockColor(const CellView& cell) {
  if (cell.ch == U'\u2588' && !cell.reverse) {
    return cell.fg;
  }
  if (cell.ch == U' ' && cell.reverse) {
    return cell.fg;
  }
  return -100;
}

TEST_F(StartupTest, ColorTestBoxBlocksQuestionAndCursor) {
  PtySession& s = Start();
  ASSERT_TRUE(WaitForColorQuestion(s));
  EXPECT_TRUE(s.AltScreen());
  EXPECT_EQ(s.CursorColumn(), 66);
  EXPECT_EQ(s.CursorRow(), 10);
  EXPECT_TRUE(s.CursorVisible());
  termios modes = s.Modes();
  EXPECT_EQ(modes.c_lflag & (ECHO | ICANON | ISIG), 0u) << "raw input without echo";

  struct Frame {
    int row;
    char32_t left, middle, right;
  };
  for (Frame f :
       {Frame{12, U'\u2554', U'\u2550', U'\u2557'}, Frame{13, U'\u2551', U'\u2588', U'\u2551'},
        Frame{14, U'\u255A', U'\u2550', U'\u255D'}}) {
    EXPECT_EQ(Hex(s.Cell(23, f.row).ch), Hex(f.left)) << "row " << f.row;
    EXPECT_EQ(Hex(s.Cell(56, f.row).ch), Hex(f.right)) << "row " << f.row;
    for (int x = 24; x <= 55; ++x) {
      EXPECT_EQ(Hex(s.Cell(x, f.row).ch), Hex(f.middle)) << "(" << x << ", " << f.row << ")";
    }
    for (int x : {23, 56}) {
      CellView frame = s.Cell(x, f.row);
      EXPECT_EQ(frame.fg, LightGrey) << "frame at (" << x << ", " << f.row << ")";
      EXPECT_EQ(frame.bg, Black) << "frame at (" << x << ", " << f.row << ")";
      EXPECT_FALSE(frame.reverse);
    }
  }
  for (int x = 24; x <= 55; ++x) {
    EXPECT_EQ(s.Cell(x, 12).fg, LightGrey) << "top line at column " << x;
    EXPECT_EQ(s.Cell(x, 14).bg, Black) << "bottom line at column " << x;
  }
  for (int i = 0; i < 16; ++i) {
    for (int x : {24 + 2 * i, 25 + 2 * i}) {
      CellView block = s.Cell(x, 13);
      EXPECT_EQ(block.fg, XtermIndexOfPc(i)) << "block " << i << " at column " << x << "\n"
                                             << s.ColorDump();
      EXPECT_EQ(block.bg, Black) << "block " << i;
      EXPECT_FALSE(block.reverse) << "block " << i;
    }
  }
  for (int x = 13; x < 13 + 53; ++x) {
    EXPECT_EQ(s.Cell(x, 10).fg, LightGrey) << "question at column " << x;
    EXPECT_EQ(s.Cell(x, 10).bg, Black) << "question at column " << x;
  }
}

struct IgnoredKey {
  const char* name;
  const char* bytes;  // or, when empty, the key
  Key key;
};

std::ostream& operator<<(std::ostream& out, const IgnoredKey& k) { return out << k.name; }

class StartupIgnoredKey : public E2eTest, public ::testing::WithParamInterface<IgnoredKey> {};

TEST_P(StartupIgnoredKey, ChangesNothingAndTheAnswerStillCounts) {
  PtySession& s = Start();
  ASSERT_TRUE(WaitForColorQuestion(s));
  ASSERT_TRUE(s.WaitUntilIdle());  // the cursor's own sequence may follow the cells
  const std::string screen = s.Dump() + s.ColorDump();
  if (GetParam().bytes != nullptr) {
    s.Type(GetParam().bytes);
  } else {
    s.Press(GetParam().key);
  }
  EXPECT_TRUE(s.StaysQuiet());
  EXPECT_EQ(s.Dump() + s.ColorDump(), screen);
  EXPECT_EQ(s.CursorColumn(), 66);
  EXPECT_EQ(s.CursorRow(), 10);
  EXPECT_TRUE(s.CursorVisible());
  s.Type("j");
  EXPECT_TRUE(WaitForFormAfterColorTest(s));
}

INSTANTIATE_TEST_SUITE_P(Keys, StartupIgnoredKey,
                         ::testing::Values(IgnoredKey{"X", "x", Key::Enter},
                                           IgnoredKey{"Enter", nullptr, Key::Enter},
                                           IgnoredKey{"Escape", nullptr, Key::Escape},
                                           IgnoredKey{"CursorUp", nullptr, Key::Up},
                                           IgnoredKey{"Delete", nullptr, Key::Delete},
                                           IgnoredKey{"F1", nullptr, Key::F1},
                                           IgnoredKey{"AUmlaut", "\xC3\xA4", Key::Enter}),
                         [](const ::testing::TestParamInfo<IgnoredKey>& info) {
                           return std::string(info.param.name);
                         });

class StartupAnswer : public E2eTest, public ::testing::WithParamInterface<ColorAnswer> {};

// After the answer the colour test is gone and the form follows; its title shows the
// scheme: yellow on red, or black on light grey.
TEST_P(StartupAnswer, ChoosesTheScheme) {
  PtySession& s = Start();
  ASSERT_TRUE(WaitForColorQuestion(s));
  s.Type(GetParam().key);
  ASSERT_TRUE(WaitForFormAfterColorTest(s));
  CellView title = s.Cell(32, 6);
  if (GetParam().color) {
    EXPECT_EQ(title.fg, XtermIndexOfPc(14)) << s.ColorDump();
    EXPECT_EQ(title.bg, XtermIndexOfPc(4)) << s.ColorDump();
    EXPECT_FALSE(title.reverse);
  } else {
    bool blackOnGrey = title.reverse ? title.bg == Black && title.fg == LightGrey
                                     : title.fg == Black && title.bg == LightGrey;
    EXPECT_TRUE(blackOnGrey) << s.ColorDump();
  }
  s.CtrlC();
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, 255);
}

INSTANTIATE_TEST_SUITE_P(JOrN, StartupAnswer, ColorAnswers(), ColorAnswerName);

struct StartCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* term;
  bool colorTest;
};

std::ostream& operator<<(std::ostream& out, const StartCase& c) { return out << c.name; }

class StartupParameters : public E2eTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartupParameters, AndTheTerminalDecideOnTheColorTest) {
  e2e::SessionOptions options = Options(GetParam().arguments);
  options.term = GetParam().term;
  PtySession& s = Start(options);
  if (GetParam().colorTest) {
    EXPECT_TRUE(WaitForColorQuestion(s));
  } else {
    EXPECT_TRUE(WaitForFormAfterColorTest(s));
    ExpectNoColorTestEverShown(s);
  }
  s.CtrlC();
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_TRUE(s.Exit().exited) << "signal " << s.Exit().signal;
  EXPECT_EQ(s.Exit().code, 255);
}

INSTANTIATE_TEST_SUITE_P(
    FirstParameter, StartupParameters,
    ::testing::Values(StartCase{"SlashSmallM", {"/m"}, "xterm-256color", false},
                      StartCase{"SlashMono", {"/Mono"}, "xterm-256color", false},
                      StartCase{"MonoThenInstall", {"/MONO", "INSTALL"}, "xterm-256color", false},
                      StartCase{"Install", {"INSTALL"}, "xterm-256color", false},
                      StartCase{"InstallThenMono", {"INSTALL", "/MONO"}, "xterm-256color", false},
                      StartCase{"SmallInstall", {"install"}, "xterm-256color", true},
                      StartCase{"SlashMo", {"/MO"}, "xterm-256color", true},
                      StartCase{"None", {}, "xterm-256color", true},
                      StartCase{"NoneOnXterm", {}, "xterm", true},
                      StartCase{"NoneOnVt100", {}, "vt100", false}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(StartupTest, ATerminalOf24RowsShowsTheColorTest) {
  e2e::SessionOptions options = Options();
  options.rows = 24;
  PtySession& s = Start(options);
  ASSERT_TRUE(WaitForColorQuestion(s));
  EXPECT_EQ(Hex(s.Cell(23, 12).ch), Hex(U'\u2554'));
  EXPECT_EQ(s.Cell(26, 13).fg, XtermIndexOfPc(1));
  EXPECT_EQ(s.CursorColumn(), 66);
  EXPECT_EQ(s.CursorRow(), 10);
  EXPECT_TRUE(s.CursorVisible());
  s.Type("j");
  EXPECT_TRUE(WaitForFormAfterColorTest(s));
}

// A terminal smaller than the PC screen in both directions.
e2e::SessionOptions TooSmall(e2e::SessionOptions options) {
  options.rows = 20;
  options.columns = 60;
  return options;
}

TEST_F(StartupTest, ATooSmallTerminalAsksToBeEnlargedUntilItIs) {
  PtySession& s = Start(TooSmall(Options()));
  ASSERT_TRUE(s.WaitForScreenText("vergroessern"));
  ASSERT_TRUE(s.WaitUntilIdle());
  EXPECT_FALSE(s.ScreenContains("Sehen Sie"));
  EXPECT_EQ(s.Output().find("Sehen Sie"), std::string::npos);
  s.Type("j");  // not taken while the notice stands
  EXPECT_TRUE(s.StaysQuiet());
  s.Resize(25, 80);
  ASSERT_TRUE(WaitForColorQuestion(s));
  ASSERT_TRUE(s.WaitUntilIdle());
  EXPECT_FALSE(s.ScreenContains("vergroessern"));
  EXPECT_EQ(Hex(s.Cell(56, 14).ch), Hex(U'\u255D'));
  EXPECT_EQ(s.Cell(32, 13).fg, XtermIndexOfPc(4));
  EXPECT_EQ(s.CursorColumn(), 66);
  EXPECT_EQ(s.CursorRow(), 10);
  EXPECT_TRUE(s.StaysQuiet()) << "the j typed before is gone";
  EXPECT_TRUE(ShowsColorTest(s));
}

TEST_F(StartupTest, CtrlCWorksWhileTheTerminalIsTooSmall) {
  PtySession& s = Start(TooSmall(Options()));
  ASSERT_TRUE(s.WaitForScreenText("vergroessern"));
  s.CtrlC();
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, 255);
  EXPECT_FALSE(s.AltScreen());
}

// The repaint shows the same cells: the wait is for its bytes, then for their end.
::testing::AssertionResult WaitForRepaint(PtySession& s, std::size_t before) {
  if (auto sent = s.WaitFor([&] { return s.BytesWritten() > before; }, "the repaint"); !sent) {
    return sent;
  }
  if (auto settled = s.WaitUntilIdle(); !settled) {
    return settled;
  }
  return WaitForColorQuestion(s);
}

TEST_F(StartupTest, AResizeRepaintsAndIsNoKey) {
  PtySession& s = Start();
  ASSERT_TRUE(WaitForColorQuestion(s));
  ASSERT_TRUE(s.WaitUntilIdle());
  std::size_t before = s.BytesWritten();
  s.Resize(30, 100);
  ASSERT_TRUE(WaitForRepaint(s, before));
  before = s.BytesWritten();
  s.Resize(25, 80);
  ASSERT_TRUE(WaitForRepaint(s, before));
  EXPECT_TRUE(s.StaysQuiet());
  EXPECT_EQ(Hex(s.Cell(23, 12).ch), Hex(U'\u2554'));
  EXPECT_EQ(s.Cell(24, 13).fg, XtermIndexOfPc(0));
  EXPECT_EQ(s.CursorColumn(), 66);
  EXPECT_EQ(s.CursorRow(), 10);
}

// Without colours, dark on light is reverse video and light on dark plain.
TEST_F(StartupTest, WithoutColorsTheMonochromeSchemeUsesReverseVideo) {
  e2e::SessionOptions options = Options();
  options.term = "vt100";
  PtySession& s = Start(options);
  ASSERT_TRUE(WaitForFormAfterColorTest(s));
  EXPECT_TRUE(s.Cell(32, 6).reverse) << "title, black on light grey";
  EXPECT_EQ(s.Cell(32, 6).fg, e2e::DefaultColor);
  EXPECT_FALSE(s.Cell(10, 15).reverse) << "instructions, light grey on black";
  for (int row = 1; row <= 25; ++row) {
    for (int x = 1; x <= 80; ++x) {
      ASSERT_EQ(s.Cell(x, row).bg, e2e::DefaultColor) << "(" << x << ", " << row << ")";
    }
  }
}

// With 8 colours a bright foreground is the dark colour in bold.
TEST_F(StartupTest, EightColorsShowBrightBlocksInBold) {
  e2e::SessionOptions options = Options();
  options.term = "xterm";
  PtySession& s = Start(options);
  ASSERT_TRUE(WaitForColorQuestion(s));
  for (int i = 0; i < 16; ++i) {
    CellView block = s.Cell(24 + 2 * i, 13);
    EXPECT_EQ(block.fg, XtermIndexOfPc(i & 7)) << "block " << i << "\n" << s.ColorDump();
    EXPECT_EQ(block.bg, Black) << "block " << i;
    EXPECT_EQ(block.bold, i >= 8) << "block " << i;
  }
  EXPECT_FALSE(s.Cell(23, 12).bold) << "the frame is light grey, not white";
}

// Without UTF-8 the box comes in the terminal's line-drawing set (which libvterm shows as
// the Unicode box pieces) or in ASCII, and the blocks still show their colours.
TEST_F(StartupTest, InTheCLocaleTheBoxUsesLineDrawingOrAscii) {
  e2e::SessionOptions options = Options();
  options.locale = "C";
  PtySession& s = Start(options);
  ASSERT_TRUE(WaitForColorQuestion(s));
  for (e2e::FramePiece p : {e2e::FramePiece{23, 12, U'\u250C', U'+'},
                            {40, 12, U'\u2500', U'-'},
                            {56, 12, U'\u2510', U'+'},
                            {23, 13, U'\u2502', U'|'},
                            {56, 13, U'\u2502', U'|'},
                            {23, 14, U'\u2514', U'+'},
                            {56, 14, U'\u2518', U'+'}}) {
    EXPECT_TRUE(e2e::ShowsFramePiece(s, p));
  }
  EXPECT_EQ(s.Output().find('\xE2'), std::string::npos) << "UTF-8 sent to a C locale";
  for (int i = 1; i < 16; ++i) {
    EXPECT_EQ(BlockColor(s.Cell(24 + 2 * i, 13)), XtermIndexOfPc(i)) << "block " << i;
  }
}

}  // namespace
