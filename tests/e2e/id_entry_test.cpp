#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/temp_dir.h"
#include "e2e/form_steps.h"
#include "e2e/pty_session.h"

namespace {

using e2e::EnterLines;
using e2e::Key;
using e2e::Line;
using e2e::OldContent;
using e2e::PtySession;
using e2e::SessionOptions;
using e2e::WaitForConfirmation;
using e2e::WaitForEditor;
using e2e::WaitForOverwriteQuestion;

// The terminal colours the PC attributes of a scheme come out in (ANSI order, 0-15).
struct Scheme {
  const char* argument;
  int labelFg, labelBg;
  int titleFg, titleBg;
};
constexpr Scheme Colour{"INSTALL", 0, 7, 11, 1};  // 0x70 black on grey, 0x4E yellow on red
constexpr Scheme Mono{"/M", 7, 0, 0, 7};          // 0x07, 0x70

class IdEntryE2e : public ::testing::Test {
 protected:
  [[nodiscard]] SessionOptions Options(const char* argument = Colour.argument) const {
    SessionOptions options;
    options.arguments = {argument};
    options.workingDirectory = dir_.path().string();
    return options;
  }
  [[nodiscard]] std::filesystem::path IdPath() const { return dir_.path() / "pelu.ID"; }
  [[nodiscard]] std::set<std::string> Entries() const { return DirectoryEntries(dir_.path()); }

  static void ExpectEndedWith(PtySession& session, int code) {
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_TRUE(session.Exit().exited) << "signal " << session.Exit().signal;
    EXPECT_EQ(session.Exit().code, code);
    EXPECT_FALSE(session.AltScreen()) << "the terminal was given back";
    EXPECT_TRUE(session.CursorVisible());
  }
  static void ExpectNothingPrinted(const PtySession& session) {
    for (int row = 1; row <= session.Rows(); ++row) {
      EXPECT_EQ(session.RowText(row), "") << "row " << row << "\n" << session.Dump();
    }
  }

  TempDirScope dir_;
};

TEST_F(IdEntryE2e, FormCellsAndColoursInBothSchemes) {
  for (const Scheme& scheme : {Colour, Mono}) {
    SCOPED_TRACE(scheme.argument);
    PtySession session(Options(scheme.argument));
    ASSERT_TRUE(WaitForEditor(session, 1));
    struct Run {
      int x, y;
      std::string text;
      int fg, bg;
    };
    const std::vector<Run> runs = {
        {31, 5, std::string(18, ' '), scheme.titleFg, scheme.titleBg},
        {31, 6, " ID-File Eingabe  ", scheme.titleFg, scheme.titleBg},
        {31, 7, std::string(18, ' '), scheme.titleFg, scheme.titleBg},
        {10, 12, "Bitte  geben Sie hier den Text ein, den Sie auf Ihrem Blatt", 7, 0},
        {10, 13, "mit der Lizenznummer finden.", 7, 0},
        {10, 15, "Achten Sie bitte auf die EXAKTE Eingabe!", 7, 0},
        {20, 18, "1. Zeile: " + std::string(32, ' '), 0, 7},
        {20, 19, "2. Zeile:" + std::string(33, ' '), scheme.labelFg, scheme.labelBg},
        {20, 20, "3. Zeile:" + std::string(33, ' '), scheme.labelFg, scheme.labelBg},
        {20, 21, "4. Zeile:" + std::string(33, ' '), scheme.labelFg, scheme.labelBg},
    };
    // Every other cell is a blank in light grey on black.
    std::vector<std::string> rows(26, std::string(80, ' '));
    std::vector<std::vector<std::pair<int, int>>> colours(
        26, std::vector<std::pair<int, int>>(81, {7, 0}));
    for (const Run& run : runs) {
      rows[run.y].replace(run.x - 1, run.text.size(), run.text);
      for (std::size_t i = 0; i < run.text.size(); ++i) {
        colours[run.y][run.x + i] = {run.fg, run.bg};
      }
    }
    int mismatches = 0;
    for (int y = 1; y <= 25; ++y) {
      EXPECT_EQ(session.Text(1, y, 80), rows[y]) << "row " << y;
      for (int x = 1; x <= 80; ++x) {
        e2e::CellView cell = session.Cell(x, y);
        if ((cell.fg != colours[y][x].first || cell.bg != colours[y][x].second || cell.reverse) &&
            ++mismatches <= 5) {
          ADD_FAILURE() << "cell (" << x << ", " << y << ") fg " << cell.fg << " bg " << cell.bg
                        << " reverse " << cell.reverse << ", expected fg " << colours[y][x].first
                        << " bg " << colours[y][x].second << "\n"
                        << session.ColorDump();
        }
      }
    }
    EXPECT_EQ(session.CursorColumn(), 30);
    EXPECT_EQ(session.CursorRow(), 18);
  }
}

TEST_F(IdEntryE2e, FourTypedLinesAreStoredAsExactly136Bytes) {
  PtySession session(Options());
  EnterLines(session, {"abc def", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F-1",
                       "0123456789abcdefghijklmnopqrstuv", ""});
  session.Press(Key::Enter);  // JA
  ExpectEndedWith(session, 0);
  EXPECT_EQ(FileBytes(IdPath()), Line("ABC DEF") + Line("\x8E\x99\x9A\xE1-1") +
                                     Line("0123456789ABCDEFGHIJKLMNOPQRSTUV") + Line(""));
  EXPECT_EQ(Entries(), std::set<std::string>{"pelu.ID"});
  ExpectNothingPrinted(session);
}

TEST_F(IdEntryE2e, NeinThenEnterThroughTheLinesStoresTheSameBytes) {
  PtySession session(Options());
  EnterLines(session, {"abc", "", "x y", "1234"});
  session.Press(Key::Right);
  session.Press(Key::Enter);  // NEIN
  ASSERT_TRUE(WaitForEditor(session, 1));
  EXPECT_EQ(session.Text(20, 18, 42), "1. Zeile: ABC" + std::string(29, ' '));
  EXPECT_EQ(session.CursorColumn(), 61) << "on the 32nd character";
  for (int line = 1; line <= 4; ++line) {
    ASSERT_TRUE(WaitForEditor(session, line));
    session.Press(Key::Enter);
  }
  ASSERT_TRUE(WaitForConfirmation(session));
  session.Press(Key::Enter);  // JA
  ExpectEndedWith(session, 0);
  EXPECT_EQ(FileBytes(IdPath()), Line("ABC") + Line("") + Line("X Y") + Line("1234"));
}

TEST_F(IdEntryE2e, NeinThenACharacterReplacesThe32ndCharacter) {
  PtySession session(Options());
  EnterLines(session, {"abc", "", "", ""});
  session.Press(Key::Right);
  session.Press(Key::Enter);  // NEIN
  ASSERT_TRUE(WaitForEditor(session, 1));
  session.Type("z");
  session.Press(Key::Enter);
  for (int line = 2; line <= 4; ++line) {
    ASSERT_TRUE(WaitForEditor(session, line));
    session.Press(Key::Enter);
  }
  ASSERT_TRUE(WaitForConfirmation(session));
  session.Press(Key::Enter);
  ExpectEndedWith(session, 0);
  EXPECT_EQ(FileBytes(IdPath()),
            "ABC" + std::string(28, ' ') + "Z\r\n" + Line("") + Line("") + Line(""));
}

TEST_F(IdEntryE2e, ExistingFileIsReplacedOnlyAfterTheOverwriteQuestion) {
  struct Case {
    const char* answer;
    bool right;
    bool replaced;
  };
  for (Case c : {Case{"ABBRUCH", true, false}, Case{"Schreiben", false, true}}) {
    SCOPED_TRACE(c.answer);
    WriteFileBytes(IdPath(), OldContent);
    PtySession session(Options());
    EnterLines(session, {"neu", "", "", ""});
    session.Press(Key::Enter);  // JA
    ASSERT_TRUE(WaitForOverwriteQuestion(session));
    EXPECT_EQ(session.Text(29, 9, 26), "Das File PELu.ID existiert");
    EXPECT_EQ(session.Text(29, 10, 8), "bereits!");
    EXPECT_TRUE(session.ScreenContains("Schreiben"));
    EXPECT_TRUE(session.ScreenContains(" ABBRUCH"));
    EXPECT_EQ(FileBytes(IdPath()), OldContent) << "nothing written while it asks";
    if (c.right) {
      session.Press(Key::Right);
    }
    session.Press(Key::Enter);
    ExpectEndedWith(session, 0);
    EXPECT_EQ(FileBytes(IdPath()),
              c.replaced ? Line("NEU") + Line("") + Line("") + Line("") : OldContent);
    EXPECT_EQ(Entries(), std::set<std::string>{"pelu.ID"});
    ExpectNothingPrinted(session);
  }
}

}  // namespace
