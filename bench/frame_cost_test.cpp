#include "bench/frame_cost.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <string>

#include "console/terminfo/hand_built_streams.h"
#include "e2e/harness/pty_session.h"

namespace {

using namespace std::chrono_literals;
using bench::Replay;
using bench::Snapshot;

std::string TestName(std::string name) {
  for (char& ch : name) {
    ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  return name;
}

// From a terminal nobody knows: a pen from sgr0 and a clear come first, and cnorm or civis
// last, since the cursor may have been left hidden or shown.
struct FrameCase {
  const char* name;
  std::string handBuilt;
};

const std::string Reset = "\x1b(B\x1b[m\x1b[H\x1b[2J";
const std::string& Shown = hand_built::ShowCursor;

const FrameCase Frames[] = {
    {"a blank screen", Reset + Shown},
    {"text at the top left", Reset + "AB" + Shown},
    {"text elsewhere: an address, not a tab", Reset + "\x1b[5;10HA" + Shown},
    {"the cursor hidden", Reset + "\x1b[?25l"},
    {"a run written once and repeated", Reset + "x\x1b[29b" + Shown},
    {"a glyph of several bytes written out, not repeated",
     Reset + "\u2550\u2550\u2550\u2550\u2550\u2550" + Shown},
    {"a colour in the reset", "\x1b(B\x1b[;31m\x1b[H\x1b[2JA" + Shown},
    {"a coloured screen erased in its colour", "\x1b(B\x1b[;44m\x1b[H\x1b[2J" + Shown},
    {"the next row's start", Reset + "A\r\nB" + Shown},
    {"the last column wraps on for free", Reset + "\x1b[80GAB" + Shown},
    {"a short gap written through", Reset + "A B" + Shown},
    {"no tabs over blanks: a column address", Reset + "\x1b[17GA" + Shown},
    {"erased to the line's end", "\x1b(B\x1b[;44m\x1b[H\x1b[2J\x1b[3;41H\x1b[m\x1b[K" + Shown},
    {"the cursor sent back home", Reset + "A\r" + Shown},
};

class BestFullFrame : public ::testing::TestWithParam<FrameCase> {};

// The model finds the hand-built stream's length, and its own stream draws the screen.
TEST_P(BestFullFrame, AsShortAsTheHandBuiltStream) {
  const FrameCase& frame = GetParam();
  Snapshot screen = Replay(frame.handBuilt);
  std::string best = bench::BestFullFrame(screen);
  EXPECT_EQ(bench::Differences(Replay(best), screen), "") << frame.name;
  EXPECT_EQ(best.size(), frame.handBuilt.size()) << frame.name << ": " << best;
}

INSTANTIATE_TEST_SUITE_P(Screens, BestFullFrame, ::testing::ValuesIn(Frames),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                           return TestName(info.param.name);
                         });

// A field of black on grey at row 18 from column 30, the cursor on its third cell and
// the pen the field's.
const std::string Field = "\x1b[18;30H\x1b[30;47mAB" + std::string(30, ' ') + "\x1b[18;32H";

struct ChangeCase {
  const char* name;
  std::string handBuilt;
};

const ChangeCase Changes[] = {
    {"nothing", ""},
    {"a character typed in place", "C"},
    {"Left: one backspace", "\b"},
    {"Home nearby: two backspaces", "\b\b"},
    {"further left: counted", "\x1b[12D"},
    {"Backspace: back, a blank, back", "\b \b"},
    {"the next row", "\n"},
    {"one row up: reverse index", "\x1bM"},
    {"new colours need their SGR", "\b\b\x1b[46mAB\x1b[?25l"},
    {"the field's text erased", "\b\b\x1b[2X"},
};

class BestChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(BestChange, AsShortAsTheHandBuiltStream) {
  const ChangeCase& change = GetParam();
  Snapshot before = Replay(Field);
  Snapshot after = Replay(Field + change.handBuilt);
  std::string best = bench::BestChange(before, after);
  EXPECT_EQ(bench::Differences(Replay(Field + best), after), "") << change.name;
  EXPECT_EQ(best.size(), change.handBuilt.size()) << change.name << ": " << best;
}

INSTANTIATE_TEST_SUITE_P(Field, BestChange, ::testing::ValuesIn(Changes),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) {
                           return TestName(info.param.name);
                         });

// pelu-id's own screens, as the benchmark prices them: the model's stream draws each and
// is no longer than the one built by hand.
class PeluScreens : public ::testing::Test {
 protected:
  static e2e::SessionOptions Options(std::vector<std::string> arguments) {
    e2e::SessionOptions options;
    options.arguments = std::move(arguments);
    options.workingDirectory = ::testing::TempDir();
    return options;
  }
  static Snapshot Shot(const e2e::PtySession& session) {
    return Replay(session.Output(), session.Rows(), session.Columns());
  }
  static void ExpectFrame(const e2e::PtySession& session, const std::string& handBuilt) {
    Snapshot screen = Shot(session);
    std::string start = bench::SessionStart(session.Output());
    ASSERT_NE(start, "") << "the session's start bytes before the frame";
    EXPECT_EQ(bench::Differences(Replay(start + handBuilt), screen), "") << "by hand";
    std::string best = bench::BestFullFrame(screen);
    EXPECT_EQ(bench::Differences(Replay(start + best), screen), "") << "the model's";
    EXPECT_LE(best.size(), handBuilt.size()) << best;
  }
  // The change that send makes, priced against the stream built by hand.
  static void ExpectChange(e2e::PtySession& session, const std::function<void()>& send,
                           const std::string& handBuilt, const char* what) {
    ASSERT_TRUE(session.StaysQuiet());
    std::string sent = session.Output();
    Snapshot before = Shot(session);
    send();
    ASSERT_TRUE(session.WaitFor([&] { return session.Output().size() > sent.size(); }, what));
    ASSERT_TRUE(session.StaysQuiet());
    Snapshot after = Shot(session);
    EXPECT_EQ(bench::Differences(Replay(sent + handBuilt), after), "") << what << " by hand";
    std::string best = bench::BestChange(before, after);
    EXPECT_EQ(bench::Differences(Replay(sent + best), after), "") << what << ": the model's";
    EXPECT_LE(best.size(), handBuilt.size()) << what;
  }
};

TEST_F(PeluScreens, TheColorTest) {
  e2e::PtySession session(Options({}));
  ASSERT_TRUE(session.WaitForScreenText("(J/N)"));
  ASSERT_TRUE(session.StaysQuiet());
  ExpectFrame(session, HandBuiltColorTest);
}

TEST_F(PeluScreens, TheFormAndItsChanges) {
  e2e::PtySession session(Options({"INSTALL"}));
  ASSERT_TRUE(session.WaitForScreenText("4. Zeile:"));
  ASSERT_TRUE(session.StaysQuiet());
  ExpectFrame(session, HandBuiltForm);
  ExpectChange(
      session, [&] { session.Type("A"); }, "A", "a typed character");
  ExpectChange(
      session, [&] { session.Type("B"); }, "B", "another");
  ExpectChange(
      session, [&] { session.Press(e2e::Key::Backspace); }, "\b \b", "Backspace");
  ExpectChange(
      session, [&] { session.Press(e2e::Key::Left); }, "\b", "Left");
  ExpectChange(
      session, [&] { session.Press(e2e::Key::End); }, "A", "End: its cell again");
  ExpectChange(
      session, [&] { session.Press(e2e::Key::Home); }, "\b", "Home");
  for (int line = 0; line < 4; ++line) {
    session.Press(e2e::Key::Enter);
  }
  ASSERT_TRUE(session.WaitForScreenText("NEIN"));
  ExpectChange(
      session, [&] { session.Press(e2e::Key::Right); },
      "\x1b[15;30H    JA    \x1b[2C\x1b[47m   NEIN   ", "Right in the box");
  session.CtrlC();
  EXPECT_TRUE(session.WaitForExit());
}

}  // namespace
