// The screen right whatever state another program left the terminal in, in every colour
// model, and through storms of resizes.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/terminal_screen.h"
#include "support/temp_dir.h"

namespace {

using e2e::PtySession;

// Tab stops every 4 columns, as `tabs -4` leaves them.
std::string TabsEveryFour() {
  std::string bytes = "\x1b[3g\r";
  for (int column = 5; column <= 80; column += 4) {
    bytes += "\x1b[" + std::to_string(column) + "G\x1bH";
  }
  return bytes + "\r";
}

struct LeftOver {
  const char* name;
  std::string bytes;
  // At 70x20, enlarged to 80x25 at the notice, on a terminal that keeps the scroll region
  // across a resize, as vim's does (this libvterm resets it).
  bool startsSmall = false;
};

const LeftOver LeftOvers[] = {
    {"TabStopsCleared", "\x1b[3g"},
    {"TabStopsEveryFour", TabsEveryFour()},
    {"ScrollRegion", "\x1b[1;12r"},
    {"OriginMode", "\x1b[5;20r\x1b[?6h"},
    {"InsertMode", "\x1b[4h"},
    {"ShiftedInG1", "\x1b)0\x0e"},
    {"LineDrawingInG0", "\x1b(0"},
    {"HiddenCursor", "\x1b[?25l"},
    {"ReverseScreen", "\x1b[?5h"},
    {"MouseReports", "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1005h\x1b[?1006h\x1b[?1015h"},
    {"StartedSmall", "", true},
};

class LeftOverE2e : public E2eTest, public ::testing::WithParamInterface<LeftOver> {};

// The colour test, every line before and after typing, the confirmation and the overwrite
// box look as on a terminal that nobody used before, cell by cell and with the cursor.
TEST_P(LeftOverE2e, EveryStepIsAsOnAFreshTerminal) {
  const LeftOver& leftOver = GetParam();
  WriteFileBytes(WorkDir() / "pelu.ID", e2e::OldContent);
  PtySession& fresh = Start();
  e2e::SessionOptions options = Options();
  if (leftOver.startsSmall) {
    options.rows = 20;
    options.columns = 70;
  }
  PtySession& s = Start(options);
  s.WriteAsOtherProgram(leftOver.bytes);  // before the program's first byte is read
  if (leftOver.startsSmall) {
    ASSERT_TRUE(s.WaitUntilIdle());
    s.Resize(25, 80);
    s.WriteAsOtherProgram("\x1b[1;20r");  // the region that the start at 20 rows set
  }
  // Both at the same step, then alike.
  auto same = [&](const std::function<::testing::AssertionResult(PtySession&)>& wait,
                  const std::string& step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(wait(fresh));
    ASSERT_TRUE(wait(s));
    ASSERT_TRUE(fresh.WaitUntilIdle());
    ASSERT_TRUE(s.WaitUntilIdle());
    EXPECT_EQ(e2e::Snapshot(s), e2e::Snapshot(fresh)) << s.Dump();
  };
  same([](PtySession& p) { return e2e::WaitForColorQuestion(p); }, "the colour test");
  for (PtySession* p : {&fresh, &s}) {
    p->Type("j");
  }
  for (int line = 1; line <= 4; ++line) {
    std::string name = "line " + std::to_string(line);
    same([&](PtySession& p) { return e2e::WaitForEditor(p, line); }, name);
    for (PtySession* p : {&fresh, &s}) {
      p->Type("l" + std::to_string(line));
    }
    same([&](PtySession& p) { return p.WaitForText(30, 17 + line, "L" + std::to_string(line)); },
         name + " typed");
    for (PtySession* p : {&fresh, &s}) {
      p->Press(e2e::Key::Enter);
    }
  }
  same([](PtySession& p) { return e2e::WaitForConfirmation(p); }, "the confirmation");
  for (PtySession* p : {&fresh, &s}) {
    p->Press(e2e::Key::Enter);  // JA
  }
  same([](PtySession& p) { return e2e::WaitForOverwriteQuestion(p); }, "the overwrite question");
}

INSTANTIATE_TEST_SUITE_P(States, LeftOverE2e, ::testing::ValuesIn(LeftOvers),
                         [](const auto& info) { return std::string(info.param.name); });

class EndStateE2e : public E2eTest, public ::testing::WithParamInterface<LeftOver> {};

// Whatever was left before the start, the end leaves the listed state for the next
// program: a line feed on the last row scrolls the whole screen, a character overwrites,
// 'q' is a letter, not a line, the cursor shows, the screen is not reversed and reports
// no mouse. The run's bytes are replayed on a terminal of their own, with the next
// program's after them.
TEST_P(EndStateE2e, TheNextProgramFindsTheListedState) {
  PtySession& s = Start({"INSTALL"});
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  s.CtrlC();
  ASSERT_TRUE(s.WaitForExit());
  e2e::TerminalScreen next(25, 80, true, [](const char*, std::size_t) {});
  std::string bytes = GetParam().bytes + s.Output() + "\x1b[20;1HM\x1b[25;1Hxyz\x1b[25;1Hq\n";
  next.Feed(bytes.data(), bytes.size());
  EXPECT_FALSE(next.AltScreen());
  EXPECT_EQ(next.Text(1, 24, 4), "qyz ") << next.Dump(bytes.size());
  EXPECT_EQ(next.Text(1, 19, 1), "M") << "the whole screen scrolled up by one";
  EXPECT_TRUE(next.CursorVisible());
  EXPECT_FALSE(next.Cell(1, 24).reverse);
  EXPECT_FALSE(next.MouseReports());
}

// The modes; tab stops are the user's and stay as they were left, and the size is none.
INSTANTIATE_TEST_SUITE_P(States, EndStateE2e,
                         ::testing::ValuesIn(std::begin(LeftOvers) + 2, std::end(LeftOvers) - 1),
                         [](const auto& info) { return std::string(info.param.name); });

class DirectColorE2e : public E2eTest, public ::testing::WithParamInterface<const char*> {};

// The VGA text palette, as the colour test's blocks should show it.
constexpr int Vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                         0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                         0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// 16 distinct colours in the box, each the PC colour's; black may be the palette's.
TEST_P(DirectColorE2e, TheColorTestShowsTheSixteenPcColors) {
  e2e::SessionOptions options = Options();
  options.term = GetParam();
  PtySession& s = Start(options);
  ASSERT_TRUE(e2e::WaitForColorQuestion(s));
  for (int color = 0; color < 16; ++color) {
    for (int column : {24 + (2 * color), 25 + (2 * color)}) {
      e2e::CellView cell = s.Cell(column, 13);
      EXPECT_EQ(cell.ch, U'\u2588') << "colour " << color;
      if (color == 0 && cell.fgRgb < 0) {
        EXPECT_EQ(cell.fg, 0) << "black from the palette";
      } else {
        EXPECT_EQ(cell.fgRgb, Vga[color]) << "colour " << color << "\n" << s.ColorDump();
      }
    }
  }
  s.Type("j");
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  ASSERT_EQ(s.Text(32, 6, 15), "ID-File Eingabe");
  EXPECT_EQ(s.Cell(32, 6).fgRgb, Vga[14]) << "the title in yellow\n" << s.ColorDump();
  EXPECT_EQ(s.Cell(32, 6).bgRgb, Vga[4]) << "on red";
}

INSTANTIATE_TEST_SUITE_P(Types, DirectColorE2e, ::testing::Values("vte-direct", "konsole-direct"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

class ResizeStormE2e : public E2eTest {};

// Resizes that leave the size as it was painted send nothing, or at most one cursor move.
TEST_F(ResizeStormE2e, FiftySignalsWithoutASizeChangeSendAtMostOneMove) {
  PtySession& s = Start({"INSTALL"});
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  s.Type("ab");
  ASSERT_TRUE(s.WaitForText(30, 18, "AB"));
  ASSERT_TRUE(s.WaitUntilIdle());
  std::size_t before = s.BytesWritten();
  for (int i = 0; i < 50; ++i) {
    s.Signal(SIGWINCH);
  }
  ASSERT_TRUE(s.WaitUntilIdle());
  EXPECT_LE(s.BytesWritten() - before, std::string("\x1b[18;32H").size())
      << s.Output().substr(before);
  s.Type("c");
  EXPECT_TRUE(s.WaitForText(30, 18, "ABC"));
}

// A storm between two sizes: one repaint for the size it settles at, and every key typed
// during the storm lands in the field. It settles at the other size, because signals that
// come close together merge, so the program need not see every size in between.
TEST_F(ResizeStormE2e, AStormRepaintsOnceAndLosesNoKey) {
  PtySession& s = Start({"INSTALL"});
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  ASSERT_TRUE(s.WaitUntilIdle());
  std::size_t before = s.BytesWritten();
  const std::string typed = "STURM";
  for (int i = 0; i < 20; ++i) {
    if (i % 4 == 0) {
      s.Type(std::string(1, static_cast<char>(std::tolower(typed[i / 4]))));
    }
    s.Resize(i % 2 == 0 ? 25 : 30, i % 2 == 0 ? 80 : 100);
  }
  ASSERT_TRUE(s.WaitForText(30, 18, typed));
  ASSERT_TRUE(s.WaitUntilIdle());
  std::string sent = s.Output().substr(before);
  std::size_t clears = 0;
  for (std::size_t at = sent.find("\x1b[2J"); at != std::string::npos;
       at = sent.find("\x1b[2J", at + 1)) {
    ++clears;
  }
  EXPECT_EQ(clears, 1U) << "whole repaints after the storm";
  EXPECT_EQ(s.CursorColumn(), 30 + static_cast<int>(typed.size()));
}

}  // namespace
