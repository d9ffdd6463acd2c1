// The picture drawn change by change must be the one drawn at once, on any terminal size
// and type: after a resize, after the notice, and with every kind of edit.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"

namespace {

using e2e::Key;
using namespace std::chrono_literals;
using e2e::PtySession;
using e2e::WaitForEditor;

// Every cell of the whole terminal with its rendition, and the cursor.
std::string Picture(const PtySession& s) {
  std::string text;
  for (int row = 1; row <= s.Rows(); ++row) {
    for (int column = 1; column <= s.Columns(); ++column) {
      e2e::CellView cell = s.Cell(column, row);
      text += std::to_string(static_cast<unsigned>(cell.ch)) + "/" + std::to_string(cell.fg) + "/" +
              std::to_string(cell.bg) + (cell.reverse ? "r" : "") + (cell.bold ? "b" : "") + " ";
    }
    text += "| " + s.RowText(row) + "\n";
  }
  return text + e2e::CursorText(s);
}

// Characters, a deletion, moves both ways and a jump, then the next line.
void Edit(PtySession& s, const std::string& typed) {
  s.Type(typed);
  s.Press(Key::Backspace);
  s.Press(Key::Home);
  s.Type("e");
  s.Press(Key::End);
  s.Press(Key::Left);
  s.Type("f");
  s.Press(Key::Enter);
}

// Typing into line 1, `meanwhile` once that is drawn, then edits of lines 1 and 2.
void EditTwoLines(PtySession& s, const std::function<void()>& meanwhile) {
  ASSERT_TRUE(WaitForEditor(s, 1));
  s.Type("abcd");
  ASSERT_TRUE(s.WaitUntilIdle());
  meanwhile();
  if (::testing::Test::HasFatalFailure()) {
    return;
  }
  Edit(s, "gh");
  ASSERT_TRUE(WaitForEditor(s, 2));
  Edit(s, "ij");
  ASSERT_TRUE(s.WaitUntilIdle());
}

struct Case {
  const char* name;
  const char* term;
  const char* locale;
  int rows;
  int columns;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

class ScreenUpdateE2e : public E2eTest, public ::testing::WithParamInterface<Case> {};

// One run grows or shrinks to the size half way through the edits, the other starts at
// it; both end in the same picture, which a full repaint (after the notice) repeats.
TEST_P(ScreenUpdateE2e, StepByStepEqualsAtOnceAfterAResize) {
  const Case& c = GetParam();
  e2e::SessionOptions options = Options({"INSTALL"});
  options.term = c.term;
  options.locale = c.locale;

  PtySession& resized = Start(options);
  ASSERT_NO_FATAL_FAILURE(EditTwoLines(resized, [&] {
    resized.Resize(c.rows, c.columns);
    ASSERT_TRUE(resized.WaitUntilIdle());
  }));

  options.rows = c.rows;
  options.columns = c.columns;
  PtySession& direct = Start(options);
  ASSERT_NO_FATAL_FAILURE(EditTwoLines(direct, [] {}));

  const std::string picture = Picture(direct);
  EXPECT_EQ(Picture(resized), picture);
  if (std::string(c.term).rfind("xterm", 0) == 0) {  // Home and End as the harness sends them
    EXPECT_EQ(direct.Text(30, 18, 6), "EBCDF ") << "overwritten, cut, overwritten again";
  }

  direct.Resize(20, 60);
  ASSERT_TRUE(direct.WaitForScreenText("vergroessern"));
  direct.Resize(c.rows, c.columns);
  ASSERT_TRUE(direct.WaitFor([&] { return Picture(direct) == picture; }, "the same picture"))
      << "before:\n"
      << picture << "\nnow:\n"
      << Picture(direct);
  direct.CtrlC();
  resized.CtrlC();
  EXPECT_TRUE(direct.WaitForExit());
  EXPECT_TRUE(resized.WaitForExit());
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScreenUpdateE2e,
                         ::testing::Values(
                             // our area in the corner of a larger one
                             Case{"Larger", "xterm-256color", "C.UTF-8", 30, 100},
                             // no row 25; row 24 is the terminal's last
                             Case{"Rows24", "xterm-256color", "C.UTF-8", 24, 80},
                             // the bottom right cell is not ours
                             Case{"Columns81", "xterm-256color", "C.UTF-8", 25, 81},
                             Case{"LineDrawing", "xterm-256color", "C", 25, 80},
                             Case{"EightColors", "xterm", "C.UTF-8", 25, 80},
                             // no back colour erase, no rep
                             Case{"Screen", "screen-256color", "C.UTF-8", 25, 80},
                             // 8 colours, no alternate screen
                             Case{"Linux", "linux", "C.UTF-8", 25, 80},
                             // no colours, no column address
                             Case{"Vt100", "vt100", "C.UTF-8", 25, 80},
                             Case{"Vt100Rows24", "vt100", "C.UTF-8", 24, 80}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// Every change of a random walk through the form and the box, each drawn on its own, ends
// in the picture that a full repaint gives.
class RandomChanges : public E2eTest,
                      public ::testing::WithParamInterface<std::tuple<const char*, unsigned>> {};

TEST_P(RandomChanges, StepByStepEqualsARepaint) {
  const auto& [term, seed] = GetParam();
  e2e::SessionOptions options = Options({"INSTALL"});
  options.term = term;
  PtySession& s = Start(options);
  ASSERT_TRUE(WaitForEditor(s, 1));
  const Key moves[] = {Key::Backspace, Key::Delete, Key::Left,   Key::Right,
                       Key::Home,      Key::End,    Key::Insert, Key::Enter};
  std::mt19937 random(seed);
  int enters = 0;
  for (int step = 0; step < 60; ++step) {
    unsigned pick = random() % 16;
    if (pick < 8) {
      s.Type(std::string(1, static_cast<char>("abcxyz 9"[pick])));
    } else if (Key key = moves[pick - 8]; key != Key::Enter || enters < 4) {
      enters += key == Key::Enter ? 1 : 0;  // four lead to the box, whose Enter would end it
      s.Press(key);
    }
    ASSERT_TRUE(s.WaitUntilIdle());
  }
  ASSERT_TRUE(s.WaitUntilIdle());
  const std::string stepByStep = Picture(s);
  s.Resize(20, 60);
  ASSERT_TRUE(s.WaitForScreenText("vergroessern"));
  s.Resize(25, 80);
  EXPECT_TRUE(s.WaitFor([&] { return Picture(s) == stepByStep; }, "the same picture"))
      << "step by step:\n"
      << stepByStep << "\nrepainted:\n"
      << Picture(s);
  s.CtrlC();
  EXPECT_TRUE(s.WaitForExit());
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RandomChanges,
    ::testing::Combine(::testing::Values("xterm-256color", "xterm", "screen-256color", "linux",
                                         "vt100"),
                       ::testing::Values(1U, 2U, 3U)),
    [](const ::testing::TestParamInfo<std::tuple<const char*, unsigned>>& info) {
      std::string name = std::get<0>(info.param);
      for (char& ch : name) {
        ch = ch == '-' ? '_' : ch;
      }
      return name + "_" + std::to_string(std::get<1>(info.param));
    });

}  // namespace
