#include "e2e/harness/form_steps.h"

#include <set>
#include <string>

#include "e2e/harness/terminal_screen.h"
#include "support/hex.h"
#include "support/temp_dir.h"
#include "support/xterm_colors.h"
#include "toolkit/message_box.h"

namespace e2e {

namespace {

// The box's bottom right corner: its buttons are drawn after it.
bool BoxComplete(const PtySession& s) {
  return s.Cell(MessagePanel.right, MessagePanel.bottom).ch != U' ';
}

}  // namespace

const char* Name(KeyWait wait) {
  switch (wait) {
    case KeyWait::ColorQuestion:
      return "ColorQuestion";
    case KeyWait::Line1:
      return "Line1";
    case KeyWait::Line2:
      return "Line2";
    case KeyWait::Line3:
      return "Line3";
    case KeyWait::Line4:
      return "Line4";
    case KeyWait::Confirmation:
      return "Confirmation";
    case KeyWait::OverwriteQuestion:
      return "OverwriteQuestion";
  }
  return "?";
}

std::vector<std::string> ArgumentsFor(KeyWait wait) {
  if (wait == KeyWait::ColorQuestion) {
    return {};
  }
  return {"INSTALL"};
}

::testing::AssertionResult WaitForColorQuestion(PtySession& s, std::chrono::milliseconds timeout) {
  return s.WaitFor(
      [&] {
        // The cursor is shown last, after the cells.
        return s.Text(13, 10, 53) == "Sehen Sie in dieser Box 16 verschiedene Farben? (J/N)" &&
               s.Cell(56, 14).ch != U' ' && s.CursorColumn() == 66 && s.CursorRow() == 10 &&
               s.CursorVisible();
      },
      "the colour question", timeout);
}

::testing::AssertionResult WaitForEditor(PtySession& s, int line,
                                         std::chrono::milliseconds timeout) {
  int row = 17 + line;
  return s.WaitFor(
      [&] {
        return s.Text(20, row, 9) == std::to_string(line) + ". Zeile:" && s.CursorRow() == row &&
               s.CursorVisible();
      },
      "the editor of line " + std::to_string(line), timeout);
}

::testing::AssertionResult WaitForConfirmation(PtySession& s, std::chrono::milliseconds timeout) {
  return s.WaitFor(
      [&] {
        return s.Text(29, 10, 24) == "   Stimmt diese Eingabe?" && BoxComplete(s) &&
               !s.CursorVisible();
      },
      "the confirmation", timeout);
}

bool OverwriteQuestionShown(const PtySession& s) {
  return s.Text(29, 11, 27) ==
             "\xC3\x9C"
             "berschreiben oder Abbruch?" &&
         BoxComplete(s) && !s.CursorVisible();
}

::testing::AssertionResult WaitForOverwriteQuestion(PtySession& s,
                                                    std::chrono::milliseconds timeout) {
  return s.WaitFor([&] { return OverwriteQuestionShown(s); }, "the overwrite question", timeout);
}

void EnterLines(PtySession& s, const std::vector<std::string>& lines) {
  ASSERT_TRUE(WaitForEditor(s, 1));
  for (const std::string& line : lines) {
    s.Type(line);
    s.Press(Key::Enter);
  }
  ASSERT_TRUE(WaitForConfirmation(s));
}

void KeepLines(PtySession& s, std::chrono::milliseconds timeout) {
  for (int line = 1; line <= 4; ++line) {
    ASSERT_TRUE(WaitForEditor(s, line, timeout));
    s.Press(Key::Enter);
  }
  ASSERT_TRUE(WaitForConfirmation(s, timeout));
}

void PlayFormScenario(PtySession& s, const FormScenario& scenario,
                      const std::filesystem::path& id) {
  for (std::size_t round = 0; round < scenario.rounds.size(); ++round) {
    if (round > 0) {
      ASSERT_TRUE(WaitForEditor(s, 1));
      EXPECT_EQ(s.Text(20, 18, 42), "1. Zeile: " + scenario.line1AfterNein) << "the lines are kept";
      EXPECT_EQ(s.CursorColumn(), 61) << "on the 32nd character";
    }
    ASSERT_NO_FATAL_FAILURE(EnterLines(s, Utf8Lines(scenario.rounds[round])));
    if (round + 1 < scenario.rounds.size()) {
      s.Press(Key::Right);
    }
    s.Press(Key::Enter);  // NEIN or JA
  }
  if (scenario.fileBefore) {
    ASSERT_TRUE(WaitForOverwriteQuestion(s));
    EXPECT_EQ(s.Text(29, 9, 26), "Das File PELu.ID existiert");
    EXPECT_EQ(s.Text(29, 10, 8), "bereits!");
    EXPECT_TRUE(s.ScreenContains("Schreiben"));
    EXPECT_TRUE(s.ScreenContains(" ABBRUCH"));
    EXPECT_EQ(FileBytes(id), OldContent) << "nothing written while it asks";
    if (!scenario.overwrite) {
      s.Press(Key::Right);
    }
    s.Press(Key::Enter);  // Schreiben or ABBRUCH
  }
}

void WriteFileBefore(const FormScenario& scenario, const std::filesystem::path& id) {
  if (scenario.fileBefore) {
    WriteFileBytes(id, OldContent);
  }
}

void StoreByScenario(PtySession& s, const FormScenario& scenario, const std::filesystem::path& id,
                     std::chrono::milliseconds startTimeout) {
  ASSERT_TRUE(WaitForEditor(s, 1, startTimeout));
  ASSERT_NO_FATAL_FAILURE(PlayFormScenario(s, scenario, id));
  ASSERT_TRUE(s.WaitForChildExit());
  EXPECT_TRUE(s.Exit().exited) << "signal " << s.Exit().signal;
  EXPECT_EQ(s.Exit().code, 0);
  EXPECT_EQ(FileBytes(id), scenario.stored);
  EXPECT_EQ(DirectoryEntries(id.parent_path()), std::set<std::string>{id.filename().string()});
}

void WriteAndWaitForExit(PtySession& s, bool fileBefore, std::chrono::milliseconds timeout) {
  s.Press(Key::Enter);  // JA
  if (fileBefore) {
    ASSERT_TRUE(WaitForOverwriteQuestion(s, timeout));
    s.Press(Key::Enter);  // Schreiben
  }
  ASSERT_TRUE(s.WaitForExit(timeout));
}

void ExpectReport(PtySession& s, int number) {
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_TRUE(s.Exit().exited) << "signal " << s.Exit().signal;
  EXPECT_EQ(s.Exit().code, 1) << "a write error";
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.CursorVisible());
  std::string report = "DOS-Fehler #" + std::to_string(number) + " beim Schreiben aufgetreten!";
  EXPECT_TRUE(s.ScreenContains(report)) << s.Dump();
}

void ExpectFirstEditorScreen(const PtySession& s, const FormScheme& scheme,
                             DefaultColors defaults) {
  std::vector<std::string> rows(26, std::string(80, ' '));
  std::vector<std::vector<unsigned>> attrs(26, std::vector<unsigned>(81, FormBlankAttr));
  for (const ScreenRun& run : FormWithFirstEditor(scheme)) {
    rows[run.y].replace(run.x - 1, run.text.size(), run.text);
    for (std::size_t i = 0; i < run.text.size(); ++i) {
      attrs[run.y][run.x + i] = run.attr;
    }
  }
  int mismatches = 0;
  for (int y = 1; y <= 25; ++y) {
    EXPECT_EQ(s.Text(1, y, 80), rows[y]) << "row " << y;
    for (int x = 1; x <= 80; ++x) {
      CellView cell = s.Cell(x, y);
      if (defaults == DefaultColors::AreLightGreyOnBlack) {
        constexpr int LightGrey = 7;
        constexpr int Black = 0;
        cell.fg = cell.fg < 0 ? LightGrey : cell.fg;
        cell.bg = cell.bg < 0 ? Black : cell.bg;
      }
      XtermColors want = XtermColorsOf(attrs[y][x]);
      if ((cell.fg != want.fg || cell.bg != want.bg || cell.reverse) && ++mismatches <= 5) {
        ADD_FAILURE() << "cell (" << x << ", " << y << ") fg " << cell.fg << " bg " << cell.bg
                      << " reverse " << cell.reverse << ", expected fg " << want.fg << " bg "
                      << want.bg << "\n"
                      << s.ColorDump();
      }
    }
  }
  EXPECT_EQ(s.CursorColumn(), FirstFieldColumn);
  EXPECT_EQ(s.CursorRow(), FirstFieldRow);
}

void GoTo(PtySession& s, KeyWait wait) {
  if (wait == KeyWait::ColorQuestion) {
    ASSERT_TRUE(WaitForColorQuestion(s));
    return;
  }
  int lines = wait >= KeyWait::Confirmation ? 4 : static_cast<int>(wait) - 1;
  for (int line = 1; line <= lines; ++line) {
    ASSERT_TRUE(WaitForEditor(s, line));
    s.Type("l");
    s.Type(std::to_string(line));
    s.Press(Key::Enter);
  }
  if (wait < KeyWait::Confirmation) {
    ASSERT_TRUE(WaitForEditor(s, lines + 1));
    s.Type("x");
    ASSERT_TRUE(s.WaitForText(30, 18 + lines, "X"));
    return;
  }
  ASSERT_TRUE(WaitForConfirmation(s));
  if (wait == KeyWait::OverwriteQuestion) {
    s.Press(Key::Enter);  // JA
    ASSERT_TRUE(WaitForOverwriteQuestion(s));
  }
}

std::string Snapshot(const PtySession& s) {
  std::string text;
  for (int row = 1; row <= s.Rows(); ++row) {
    text += s.RowText(row) + "\n";
  }
  // The cells shown reversed, as the rendition or the whole screen's mode makes them.
  std::string reversed;
  for (int row = 1; row <= s.Rows(); ++row) {
    for (int column = 1; column <= s.Columns(); ++column) {
      reversed += s.Cell(column, row).reverse ? 'r' : '.';
    }
    reversed += '\n';
  }
  if (reversed.find('r') != std::string::npos) {
    text += "reversed:\n" + reversed;
  }
  if (s.MouseReports()) {
    text += "mouse reports on\n";
  }
  return text + s.ColorDump() + CursorText(s);
}

std::string CursorText(const PtySession& s) {
  if (!s.CursorVisible()) {
    return "cursor hidden";
  }
  return "cursor at (" + std::to_string(s.CursorColumn()) + ", " + std::to_string(s.CursorRow()) +
         ")";
}

::testing::AssertionResult ShowsFramePiece(const PtySession& s, const FramePiece& piece) {
  char32_t ch = s.Cell(piece.x, piece.y).ch;
  if (ch == piece.line || ch == piece.ascii) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "(" << piece.x << ", " << piece.y << ") shows " << Hex(ch) << "\n"
         << s.Dump();
}

}  // namespace e2e
