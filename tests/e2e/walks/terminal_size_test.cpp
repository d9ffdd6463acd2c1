// The terminal's own size is the only one that counts: LINES and COLUMNS change nothing,
// no size costs memory, a large terminal shows the 80x25 screen at its top-left, and a
// small one a notice that stays readable down to 20x5.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/given_back.h"
#include "support/temp_dir.h"

namespace {

using e2e::PtySession;
using e2e::Snapshot;
using namespace std::chrono_literals;

// The most memory the process has had resident, in kB.
long PeakResidentKb(const PtySession& s) {
  std::ifstream status("/proc/" + std::to_string(s.Pid()) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

// Allocator and sanitizer noise between two runs of the same program stays below this;
// one screen of 5000x5000 cells would be far above it.
constexpr long SameMemoryKb = 4096;

// The first 80x25 cells of each row and their colours.
std::string ScreenPart(const PtySession& s) {
  std::string text;
  for (int row = 1; row <= 25; ++row) {
    text += s.Text(1, row, 80) + "\n";
    for (int column = 1; column <= 80; ++column) {
      e2e::CellView cell = s.Cell(column, row);
      text += std::to_string(cell.fg) + "/" + std::to_string(cell.bg) + " ";
    }
    text += "\n";
  }
  return text;
}

struct Baseline {
  std::string screen;
  long peakKb;
};

class TerminalSizeE2e : public E2eTest {
 protected:
  // The editor of line 1 with "AB" typed, in a run of the given options.
  Baseline AtLineOne(PtySession& s) {
    EXPECT_TRUE(e2e::WaitForEditor(s, 1, 3s));
    s.Type("ab");
    EXPECT_TRUE(s.WaitForText(30, 18, "AB", 3s));
    EXPECT_TRUE(s.WaitUntilIdle());
    return {ScreenPart(s), PeakResidentKb(s)};
  }
};

TEST_F(TerminalSizeE2e, LinesAndColumnsInTheEnvironmentChangeNothing) {
  PtySession& plain = Start({"INSTALL"});
  const Baseline baseline = AtLineOne(plain);
  ASSERT_GT(baseline.peakKb, 0);
  const std::string snapshot = Snapshot(plain);
  for (const char* size : {"5", "5000", "30000"}) {
    SCOPED_TRACE(std::string("LINES=COLUMNS=") + size);
    e2e::SessionOptions options = Options({"INSTALL"});
    options.environment = {std::string("LINES=") + size, std::string("COLUMNS=") + size};
    PtySession& s = Start(options);
    const Baseline seen = AtLineOne(s);
    EXPECT_EQ(Snapshot(s), snapshot);
    EXPECT_LT(seen.peakKb, baseline.peakKb + SameMemoryKb)
        << "peak resident kB, against " << baseline.peakKb << " without";
    s.CtrlC();
    ASSERT_TRUE(s.WaitForExit(1s));
    EXPECT_EQ(s.Exit().code, 255);
  }
}

TEST_F(TerminalSizeE2e, ALargeTerminalShowsTheScreenAtTheTopLeftAtNoCost) {
  PtySession& plain = Start({"INSTALL"});
  const Baseline baseline = AtLineOne(plain);
  e2e::SessionOptions options = Options({"INSTALL"});
  options.rows = 120;
  options.columns = 300;
  PtySession& s = Start(options);
  const Baseline seen = AtLineOne(s);
  EXPECT_EQ(seen.screen, baseline.screen);
  EXPECT_LT(seen.peakKb, baseline.peakKb + SameMemoryKb)
      << "peak resident kB, against " << baseline.peakKb << " at 80x25";
  // Cleared, perhaps in the form's background colour, but nothing drawn there.
  for (int row = 26; row <= s.Rows(); ++row) {
    EXPECT_EQ(s.RowText(row), "") << "row " << row;
  }
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(s.Text(81, row, s.Columns() - 80), std::string(s.Columns() - 80, ' '))
        << "row " << row << " beyond column 80";
  }
  EXPECT_EQ(s.CursorColumn(), 32);
  EXPECT_EQ(s.CursorRow(), 18);
}

const std::vector<std::string> NoticeLines = {"Bitte das Terminal", "auf mindestens",
                                              "80x24 Zeichen", "vergroessern."};

std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

struct Size {
  int columns;
  int rows;
};

class NoticeE2e : public E2eTest, public ::testing::WithParamInterface<Size> {};

// Each line of the notice whole on a row of its own: none is cut, none wraps onto
// another.
TEST_P(NoticeE2e, EachLineWholeOnARowOfItsOwn) {
  const Size size = GetParam();
  e2e::SessionOptions options = Options({"INSTALL"});
  options.columns = size.columns;
  options.rows = size.rows;
  PtySession& s = Start(options);
  ASSERT_TRUE(s.WaitForScreenText(NoticeLines.back()));
  ASSERT_TRUE(s.WaitUntilIdle());
  int first = 1;
  while (first <= s.Rows() && s.RowText(first).empty()) {
    ++first;
  }
  for (int row = 1; row <= s.Rows(); ++row) {
    int line = row - first;
    std::string expected = line >= 0 && line < static_cast<int>(NoticeLines.size())
                               ? NoticeLines[static_cast<std::size_t>(line)]
                               : "";
    EXPECT_EQ(Trimmed(s.RowText(row)), expected) << "row " << row << "\n" << s.Dump();
  }
  EXPECT_FALSE(s.CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(DownTo20x5, NoticeE2e,
                         ::testing::Values(Size{20, 5}, Size{21, 5}, Size{30, 8}, Size{60, 20},
                                           Size{79, 25}, Size{80, 23}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows);
                         });

class HiddenCursorE2e : public E2eTest, public ::testing::WithParamInterface<int> {};

// A terminal that cannot hide its cursor (vt100 has no civis): where the program hides
// it, it stands on the second cell of the last row, never in the middle of the text.
TEST_P(HiddenCursorE2e, WithoutCivisItIsParkedOnTheLastRow) {
  const int rows = GetParam();
  std::filesystem::path id = WorkDir() / "pelu.ID";
  WriteFileBytes(id, e2e::OldContent);
  e2e::SessionOptions options = Options({"INSTALL"});
  options.term = "vt100";
  options.rows = rows;
  PtySession& s = Start(options);
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  s.Type("ab");
  ASSERT_TRUE(s.WaitForText(30, 18, "AB"));
  ASSERT_TRUE(s.WaitFor([&] { return s.CursorColumn() == 32 && s.CursorRow() == 18; },
                        "the cursor in the field"));
  for (int line = 1; line <= 4; ++line) {
    s.Press(e2e::Key::Enter);
  }
  auto parked = [&] { return s.CursorColumn() == 2 && s.CursorRow() == rows; };
  ASSERT_TRUE(s.WaitForScreenText("Stimmt diese Eingabe?"));
  ASSERT_TRUE(s.WaitUntilIdle());
  EXPECT_TRUE(parked()) << s.Dump();
  s.Press(e2e::Key::Enter);  // JA
  ASSERT_TRUE(s.WaitForScreenText("berschreiben oder Abbruch?"));
  ASSERT_TRUE(s.WaitUntilIdle());
  EXPECT_TRUE(parked()) << s.Dump();
}

INSTANTIATE_TEST_SUITE_P(TwentyFiveAndTwentyFourRows, HiddenCursorE2e, ::testing::Values(25, 24));

}  // namespace
