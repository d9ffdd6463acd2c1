#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/form_steps.h"

namespace {

using e2e::CellView;
using e2e::Key;
using e2e::PtySession;
using e2e::Utf8;

// The xterm palette index that shows PC colour i: the PC counts blue-green-red.
constexpr int XtermIndexOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
constexpr int Black = 0;
constexpr int LightGrey = 7;

const char* const Question = "Sehen Sie in dieser Box 16 verschiedene Farben? (J/N)";
const char* const FormTitle = "ID-File Eingabe";

using StartupTest = E2eTest;

std::string Hex(char32_t ch) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
  return text;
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

bool ShowsColorTest(const PtySession& s) { return s.Text(13, 10, 9) == "Sehen Sie"; }

// The whole colour test is on the screen: the question, the last corner of the box, and
// the cursor back behind the question, which ncurses places after everything else. With
// sinceBytes, only output after that many bytes counts (a repaint).
::testing::AssertionResult WaitForColorTest(PtySession& s, std::size_t sinceBytes = 0) {
  return s.WaitFor(
      [&] {
        return s.BytesWritten() > sinceBytes && s.Text(13, 10, 53) == Question &&
               s.Cell(56, 14).ch != U' ' && s.CursorColumn() == 66 && s.CursorRow() == 10 &&
               s.CursorVisible();  // the cursor is shown last, after the cells
      },
      "the colour test");
}

bool Ended(PtySession& s) { return !s.Running(); }

// Nothing of the colour test was ever sent to the terminal.
void ExpectNoColorTestEverShown(const PtySession& s) {
  EXPECT_EQ(s.Output().find("Sehen Sie"), std::string::npos) << s.Dump();
  EXPECT_EQ(s.Output().find(Utf8(U'\u2554')), std::string::npos) << "box corner sent";
}

// The program goes on to the identification form or ends; either way the colour test
// is gone. Returns whether the form is shown.
bool WaitPastColorTest(PtySession& s) {
  // The whole form, not just its title: the rows below may still be on their way.
  EXPECT_TRUE(s.WaitFor(
      [&] {
        return Ended(s) || (s.ScreenContains(FormTitle) && s.ScreenContains("4. Zeile:") &&
                            !s.ScreenContains("Sehen Sie"));
      },
      "the form or the end"));
  return s.Running();
}

TEST_F(StartupTest, ColourTestBoxBlocksQuestionAndCursor) {
  PtySession& s = Start();
  ASSERT_TRUE(WaitForColorTest(s));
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
      EXPECT_EQ(block.fg, XtermIndexOfPc[i]) << "block " << i << " at column " << x << "\n"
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

TEST_F(StartupTest, KeysOtherThanTheAnswersChangeNothing) {
  PtySession& s = Start();
  ASSERT_TRUE(WaitForColorTest(s));
  ASSERT_TRUE(Settle(s));  // the cursor's own sequence may follow the cells
  std::string screen = s.Dump() + s.ColorDump();
  struct Input {
    const char* name;
    const char* bytes;  // or a key
    Key key;
  };
  for (Input input : {Input{"x", "x", Key::Enter}, Input{"Enter", nullptr, Key::Enter},
                      Input{"Escape", nullptr, Key::Escape}, Input{"cursor up", nullptr, Key::Up},
                      Input{"Delete", nullptr, Key::Delete}, Input{"F1", nullptr, Key::F1},
                      Input{"a umlaut", "\xC3\xA4", Key::Enter}}) {
    if (input.bytes != nullptr) {
      s.Type(input.bytes);
    } else {
      s.Press(input.key);
    }
    EXPECT_TRUE(s.StaysQuiet()) << input.name;
    EXPECT_EQ(s.Dump() + s.ColorDump(), screen) << input.name;
    EXPECT_EQ(s.CursorColumn(), 66) << input.name;
    EXPECT_EQ(s.CursorRow(), 10) << input.name;
    EXPECT_TRUE(s.CursorVisible()) << input.name;
  }
  s.Type("j");
  WaitPastColorTest(s);
  EXPECT_FALSE(ShowsColorTest(s)) << "the answer after the ignored keys still counts";
}

// After the answer the colour test is gone and the scheme is chosen; where the form
// follows, its title shows the scheme: yellow on red, or black on light grey.
TEST_F(StartupTest, TheAnswerChoosesTheScheme) {
  struct Case {
    const char* answer;
    bool color;
  };
  for (Case c : {Case{"J", true}, Case{"j", true}, Case{"N", false}, Case{"n", false}}) {
    SCOPED_TRACE(c.answer);
    PtySession& s = Start();
    ASSERT_TRUE(WaitForColorTest(s));
    s.Type(c.answer);
    if (!WaitPastColorTest(s)) {
      EXPECT_TRUE(s.Exit().exited);
      EXPECT_EQ(s.Exit().code, 0);
      EXPECT_FALSE(s.AltScreen());
      continue;
    }
    EXPECT_FALSE(s.ScreenContains("Sehen Sie")) << s.Dump();
    CellView title = s.Cell(32, 6);
    if (c.color) {
      EXPECT_EQ(title.fg, XtermIndexOfPc[14]) << s.ColorDump();
      EXPECT_EQ(title.bg, XtermIndexOfPc[4]) << s.ColorDump();
      EXPECT_FALSE(title.reverse);
    } else {
      bool blackOnGrey = title.reverse ? title.bg == Black && title.fg == LightGrey
                                       : title.fg == Black && title.bg == LightGrey;
      EXPECT_TRUE(blackOnGrey) << s.ColorDump();
    }
    s.CtrlC();
    ASSERT_TRUE(s.WaitForExit());
  }
}

TEST_F(StartupTest, ParametersAndTerminalDecideOnTheColourTest) {
  struct Case {
    std::vector<std::string> arguments;
    const char* term;
    bool colorTest;
  };
  const Case cases[] = {
      {{"/m"}, "xterm-256color", false},
      {{"/Mono"}, "xterm-256color", false},
      {{"/MONO", "INSTALL"}, "xterm-256color", false},
      {{"INSTALL"}, "xterm-256color", false},
      {{"INSTALL", "/MONO"}, "xterm-256color", false},
      {{"install"}, "xterm-256color", true},
      {{"/MO"}, "xterm-256color", true},
      {{}, "xterm-256color", true},
      {{}, "xterm", true},
      {{}, "vt100", false},
  };
  for (const Case& c : cases) {
    std::string name = c.term;
    for (const std::string& argument : c.arguments) {
      name += " " + argument;
    }
    SCOPED_TRACE(name);
    e2e::SessionOptions options = Options(c.arguments);
    options.term = c.term;
    PtySession& s = Start(options);
    if (c.colorTest) {
      EXPECT_TRUE(WaitForColorTest(s));
    } else {
      WaitPastColorTest(s);
      ExpectNoColorTestEverShown(s);
    }
    s.CtrlC();
    EXPECT_TRUE(s.WaitForExit());
  }
}

TEST_F(StartupTest, CtrlCAtTheQuestionEndsWith255AndGivesTheTerminalBack) {
  PtySession& s = Start();
  ASSERT_TRUE(WaitForColorTest(s));
  s.CtrlC();
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_TRUE(s.Exit().exited);
  EXPECT_EQ(s.Exit().code, 255);
  EXPECT_FALSE(s.AltScreen()) << "the normal screen is back";
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.RowText(1), "^C") << s.Dump();
  EXPECT_EQ(s.CursorColumn(), 1) << "a line end follows the mark";
  EXPECT_EQ(s.CursorRow(), 2);
  EXPECT_FALSE(s.ScreenContains("Sehen Sie"));
  EXPECT_TRUE(e2e::SameModes(s.InitialModes(), s.Modes()));
}

TEST_F(StartupTest, TerminationSignalEndsWith128PlusSignalAndGivesTheTerminalBack) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    PtySession& s = Start();
    ASSERT_TRUE(WaitForColorTest(s));
    s.Signal(signal);
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_TRUE(s.Exit().exited);
    EXPECT_EQ(s.Exit().code, 128 + signal);
    EXPECT_FALSE(s.AltScreen());
    EXPECT_TRUE(s.CursorVisible());
    EXPECT_FALSE(s.ScreenContains("^C")) << s.Dump();
    EXPECT_TRUE(e2e::SameModes(s.InitialModes(), s.Modes()));
  }
}

TEST_F(StartupTest, HangUpEndsTheProgram) {
  PtySession& s = Start();
  ASSERT_TRUE(WaitForColorTest(s));
  s.HangUp();
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_TRUE(s.Exit().exited) << "signal " << s.Exit().signal;
  EXPECT_NE(s.Exit().code, 0);
}

TEST_F(StartupTest, WithoutATerminalEndsWith2AndAReason) {
  e2e::PlainRun run = e2e::RunWithoutTerminal(Options());
  EXPECT_TRUE(run.status.exited);
  EXPECT_EQ(run.status.code, 2);
  EXPECT_EQ(run.out, "");
  ASSERT_EQ(run.err.rfind("pelu-id: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  EXPECT_GT(run.err.size(), sizeof "pelu-id: \n") << "a reason follows";
  for (char c : run.err) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << run.err;
  }
}

TEST_F(StartupTest, TerminalsNcursesCannotDriveEndWith2AndDrawNothing) {
  for (const char* term : {"dumb", "no-such-terminal-type", ""}) {
    SCOPED_TRACE(std::string("TERM=") + term);
    e2e::SessionOptions options = Options();
    options.term = term;
    PtySession& s = Start(options);
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_TRUE(s.Exit().exited);
    EXPECT_EQ(s.Exit().code, 2);
    EXPECT_EQ(s.Output().find('\x1b'), std::string::npos) << "escape sequence sent";
    EXPECT_FALSE(s.AltScreen());
    EXPECT_EQ(s.RowText(1).rfind("pelu-id: ", 0), 0u) << s.Dump();
    EXPECT_EQ(s.RowText(2), "") << "one line";
    EXPECT_TRUE(e2e::SameModes(s.InitialModes(), s.Modes()));
  }
}

TEST_F(StartupTest, ATerminalOf24RowsShowsTheColourTest) {
  e2e::SessionOptions options = Options();
  options.rows = 24;
  PtySession& s = Start(options);
  ASSERT_TRUE(WaitForColorTest(s));
  EXPECT_EQ(Hex(s.Cell(23, 12).ch), Hex(U'\u2554'));
  EXPECT_EQ(s.Cell(26, 13).fg, XtermIndexOfPc[1]);
  EXPECT_EQ(s.CursorColumn(), 66);
  EXPECT_EQ(s.CursorRow(), 10);
  EXPECT_TRUE(s.CursorVisible());
  s.Type("j");
  WaitPastColorTest(s);
  EXPECT_FALSE(ShowsColorTest(s));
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
  ASSERT_TRUE(Settle(s));
  EXPECT_FALSE(s.ScreenContains("Sehen Sie"));
  EXPECT_EQ(s.Output().find("Sehen Sie"), std::string::npos);
  s.Type("j");  // not taken while the notice stands
  EXPECT_TRUE(s.StaysQuiet());
  s.Resize(25, 80);
  ASSERT_TRUE(WaitForColorTest(s));
  ASSERT_TRUE(Settle(s));
  EXPECT_FALSE(s.ScreenContains("vergroessern"));
  EXPECT_EQ(Hex(s.Cell(56, 14).ch), Hex(U'\u255D'));
  EXPECT_EQ(s.Cell(32, 13).fg, XtermIndexOfPc[4]);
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

TEST_F(StartupTest, AResizeRepaintsAndIsNoKey) {
  PtySession& s = Start();
  ASSERT_TRUE(WaitForColorTest(s));
  std::size_t before = s.BytesWritten();
  s.Resize(30, 100);
  ASSERT_TRUE(WaitForColorTest(s, before));
  ASSERT_TRUE(Settle(s));  // the repaint shows the same cells: wait for its end
  before = s.BytesWritten();
  s.Resize(25, 80);
  ASSERT_TRUE(WaitForColorTest(s, before));
  ASSERT_TRUE(Settle(s));
  EXPECT_TRUE(s.StaysQuiet());
  EXPECT_EQ(Hex(s.Cell(23, 12).ch), Hex(U'\u2554'));
  EXPECT_EQ(s.Cell(24, 13).fg, XtermIndexOfPc[0]);
  EXPECT_EQ(s.CursorColumn(), 66);
  EXPECT_EQ(s.CursorRow(), 10);
}

// Without colours, dark on light is reverse video and light on dark plain.
TEST_F(StartupTest, WithoutColoursTheMonochromeSchemeUsesReverseVideo) {
  e2e::SessionOptions options = Options();
  options.term = "vt100";
  PtySession& s = Start(options);
  if (!WaitPastColorTest(s)) {
    EXPECT_EQ(s.Exit().code, 0);
    return;
  }
  ASSERT_TRUE(s.WaitForScreenText("Achten Sie"));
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
TEST_F(StartupTest, EightColoursShowBrightBlocksInBold) {
  e2e::SessionOptions options = Options();
  options.term = "xterm";
  PtySession& s = Start(options);
  ASSERT_TRUE(WaitForColorTest(s));
  for (int i = 0; i < 16; ++i) {
    CellView block = s.Cell(24 + 2 * i, 13);
    EXPECT_EQ(block.fg, XtermIndexOfPc[i & 7]) << "block " << i << "\n" << s.ColorDump();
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
  ASSERT_TRUE(WaitForColorTest(s));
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
    EXPECT_EQ(BlockColor(s.Cell(24 + 2 * i, 13)), XtermIndexOfPc[i]) << "block " << i;
  }
}

}  // namespace
