// The walks of the typed lines in real tmux and GNU screen, with no terminal outside them:
// the bytes typed are those the multiplexer's own TERM stands for, and the forms of other
// terminals that it passes on unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/mux_session.h"
#include "e2e/harness/typed_lines.h"
#include "support/temp_dir.h"

namespace {

using e2e::MuxKind;
using e2e::MuxSession;
using e2e::TypedCase;

void SkipWithoutMultiplexer(const MuxKind& kind) {
  if (std::string missing = e2e::MissingMultiplexer(kind.multiplexer); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
}

class MultiplexerTypedLinesE2e
    : public E2eTest,
      public ::testing::WithParamInterface<std::tuple<MuxKind, TypedCase>> {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    SkipWithoutMultiplexer(std::get<0>(GetParam()));
  }
};

TEST_P(MultiplexerTypedLinesE2e, TheFileHoldsWhatWasMeant) {
  const auto& [kind, typedCase] = GetParam();
  MuxSession s({.multiplexer = kind.multiplexer,
                .term = kind.term,
                .locale = typedCase.locale,
                .arguments = {"INSTALL"},
                .workingDirectory = WorkDir().string()});
  e2e::TypeAndConfirm(s, typedCase);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), e2e::StoredBytes(typedCase));
}

INSTANTIATE_TEST_SUITE_P(Multiplexers, MultiplexerTypedLinesE2e,
                         ::testing::Combine(::testing::ValuesIn(e2e::MuxKinds),
                                            ::testing::ValuesIn(e2e::TypedCases())),
                         [](const auto& info) {
                           return e2e::TestName(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

std::vector<MuxKind> TmuxKinds() {
  std::vector<MuxKind> kinds;
  std::copy_if(std::begin(e2e::MuxKinds), std::end(e2e::MuxKinds), std::back_inserter(kinds),
               [](const MuxKind& kind) { return kind.multiplexer == e2e::Multiplexer::Tmux; });
  return kinds;
}

class TmuxKeysE2e : public E2eTest, public ::testing::WithParamInterface<MuxKind> {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    SkipWithoutMultiplexer(GetParam());
  }
};

// The keys as tmux itself encodes them for the program (tmux's names), in the keypad
// and cursor-key modes the program asks for. Shift gives the plain key; Ctrl and Alt with
// a cursor or editing key give codes of their own, which the line ignores, as on the PC.
TEST_P(TmuxKeysE2e, KeysPressedInTmuxEditAsOnThePc) {
  MuxSession s({.multiplexer = e2e::Multiplexer::Tmux,
                .term = GetParam().term,
                .arguments = {"INSTALL"},
                .workingDirectory = WorkDir().string()});
  ASSERT_TRUE(s.WaitForText(20, 21, "4. Zeile:"));
  // ABCD, Ctrl-Left twice and Delete behind the text (nothing), Home, Shift-Right, Z, End,
  // Alt-E (nothing), keypad Enter.
  s.PressKeys({"a", "b", "c", "d", "C-Left", "C-Left", "DC", "Home", "S-Right", "z", "End", "M-e",
               "KPEnter"});
  // XY, Ctrl-Shift-Left (nothing), Insert, Alt-Left (nothing), Z behind the text.
  s.PressKeys({"x", "y", "C-S-Left", "IC", "M-Left", "z", "Enter"});
  // Keys that change nothing, then Ctrl-Home and Q.
  s.PressKeys({"F5", "S-F5", "C-PPage", "NPage", "C-Up", "M-Down", "C-Home", "q", "Enter"});
  s.PressKeys({"KPEnter"});
  ASSERT_TRUE(s.WaitForText(29, 10, "   Stimmt diese Eingabe?"));
  s.PressKeys({"Enter"});
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, 0);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"),
            e2e::Line("AZCD") + e2e::Line("XYZ") + e2e::Line("Q") + e2e::Line(""));
}

// A cursor that the program before hid in the pane (a spinner, tput civis) shows in the
// lines and hides in the box, as tmux itself holds it.
TEST_P(TmuxKeysE2e, ACursorHiddenBeforeShowsInTheLines) {
  MuxSession s({.multiplexer = e2e::Multiplexer::Tmux,
                .term = GetParam().term,
                .arguments = {"-c", "printf '\\033[?25l'; exec \"$0\" INSTALL", PELU_ID_BINARY},
                .workingDirectory = WorkDir().string(),
                .binary = "/bin/sh"});
  ASSERT_TRUE(s.WaitForText(20, 21, "4. Zeile:"));
  ASSERT_TRUE(s.WaitUntilIdle());
  EXPECT_EQ(s.PaneFormat("#{cursor_flag} #{cursor_x},#{cursor_y}"), "1 29,17");
  s.Type("ab\r");
  ASSERT_TRUE(s.WaitForText(30, 18, "AB"));
  ASSERT_TRUE(s.WaitUntilIdle());
  EXPECT_EQ(s.PaneFormat("#{cursor_flag} #{cursor_x},#{cursor_y}"), "1 29,18");
  s.Type("\r\r\r");
  ASSERT_TRUE(s.WaitForText(29, 10, "   Stimmt diese Eingabe?"));
  ASSERT_TRUE(s.WaitUntilIdle());
  EXPECT_EQ(s.PaneFormat("#{cursor_flag}"), "0");
  s.Type("\r");  // JA
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Exit().code, 0);
}

INSTANTIATE_TEST_SUITE_P(Multiplexers, TmuxKeysE2e, ::testing::ValuesIn(TmuxKinds()),
                         [](const auto& info) { return e2e::TestName(info.param); });

}  // namespace
