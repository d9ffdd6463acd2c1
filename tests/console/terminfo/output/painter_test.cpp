#include "console/terminfo/output/painter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>

#include "console/terminfo/hand_built_streams.h"
#include "console/terminfo/painted_terminal.h"
#include "console/terminfo/program_screens.h"

namespace {

struct TermCase {
  const char* term;
  Encoding encoding;
  int rows;
  int columns;
};

const TermCase Terms[] = {
    {"xterm-256color", Encoding::Utf8, 25, 80}, {"xterm-256color", Encoding::Ascii, 25, 80},
    {"xterm", Encoding::Utf8, 25, 80},          {"screen-256color", Encoding::Utf8, 25, 80},
    {"linux", Encoding::Utf8, 25, 80},          {"linux", Encoding::Latin1, 25, 80},
    {"vt100", Encoding::Utf8, 25, 80},          {"vt100", Encoding::Ascii, 24, 80},
    {"xterm-mono", Encoding::Ascii, 25, 80},    {"xterm-256color", Encoding::Utf8, 30, 100},
    {"xterm-256color", Encoding::Utf8, 24, 80},
};

std::string Name(const TermCase& c) {
  const char* encoding = c.encoding == Encoding::Utf8    ? "utf8"
                         : c.encoding == Encoding::Ascii ? "ascii"
                                                         : "latin1";
  std::string name = std::string(c.term) + "_" + encoding + "_" + std::to_string(c.columns) + "x" +
                     std::to_string(c.rows);
  for (char& ch : name) {
    ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  return name;
}

using PictureCase = std::tuple<TermCase, std::size_t>;

class PainterPictures : public ::testing::TestWithParam<PictureCase> {};

// Each screen the program shows, painted over the one before, gives its own picture.
TEST_P(PainterPictures, EveryScreenChangeByChangeGivesItsPicture) {
  const auto& [term, scriptIndex] = GetParam();
  const KeyScript& script = ProgramScripts()[scriptIndex];
  std::vector<ShownScreen> screens = ScreensOf(script);
  ASSERT_GT(screens.size(), 1U) << script.name;
  PaintedTerminal terminal(term.term, term.encoding, term.rows, term.columns);
  ASSERT_TRUE(terminal.Loaded()) << term.term;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    std::string bytes = terminal.Paint(screens[i]);
    EXPECT_EQ(terminal.Differences(terminal.Screen(), screens[i]), "")
        << script.name << ", screen " << i;
    if (i > 0 && screens[i].screen == screens[i - 1].screen &&
        screens[i].cursorColumn == screens[i - 1].cursorColumn &&
        screens[i].cursorRow == screens[i - 1].cursorRow) {
      EXPECT_EQ(bytes, "") << "nothing changed, nothing is sent: screen " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, PainterPictures,
                         ::testing::Combine(::testing::ValuesIn(Terms),
                                            ::testing::Range<std::size_t>(0,
                                                                          ProgramScripts().size())),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                           return Name(std::get<0>(info.param)) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// What the painter knows of the terminal, and when it stops trusting it.
class PainterState : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = ScreensOf(ProgramScripts()[FormScript]);
    ASSERT_GT(form_.size(), BoxScreen);
  }
  static constexpr std::size_t FormScript = 4;  // the form, then the confirmation box
  static constexpr std::size_t BoxScreen = 5;
  std::vector<ShownScreen> form_;
  PaintedTerminal terminal_{"xterm-256color", Encoding::Utf8};
};

TEST_F(PainterState, TheFirstFrameLeavesTheVisibleCursorAlone) {
  terminal_.Forget();  // before anything was sent: nothing to forget
  std::string first = terminal_.Paint(form_[0]);
  EXPECT_EQ(first.find("\x1b[?25"), std::string::npos) << "no cnorm, no civis";
  EXPECT_EQ(terminal_.Differences(terminal_.Screen(), form_[0]), "");
  std::string box = terminal_.Paint(form_[BoxScreen]);
  EXPECT_EQ(box.rfind("\x1b[?25l", 0), 0U) << "the box hides the cursor first";
}

TEST_F(PainterState, AfterAResizeNothingShownIsTrusted) {
  terminal_.Paint(form_[0]);
  terminal_.Disturb("\x1b[H\x1b[2J");  // what a resize may do to the cells
  terminal_.Resize(25, 80);
  std::string again = terminal_.Paint(form_[0]);
  EXPECT_EQ(terminal_.Differences(terminal_.Screen(), form_[0]), "");
  EXPECT_EQ(again.find("\x1b(B"), std::string::npos) << "the rendition is still known";
}

TEST_F(PainterState, AfterForgetTheRenditionAndTheCursorAreSetAgain) {
  terminal_.Paint(form_[0]);
  terminal_.Paint(form_[BoxScreen]);  // the cursor hidden
  terminal_.Disturb("\x1b[?25h\x1b[1;31m");
  terminal_.Forget();
  terminal_.Paint(form_[BoxScreen]);
  EXPECT_EQ(terminal_.Differences(terminal_.Screen(), form_[BoxScreen]), "");
}

TEST_F(PainterState, TheNoticeAndBackGiveTheScreenAgain) {
  terminal_.Paint(form_[0]);
  const char* lines[] = {"Bitte das Terminal", "vergroessern."};
  terminal_.ShowNotice(lines, 2);
  EXPECT_EQ(terminal_.Screen().At(1, 0).ch, U'v');
  EXPECT_FALSE(terminal_.Screen().CursorVisible());
  terminal_.Paint(form_[1]);
  EXPECT_EQ(terminal_.Differences(terminal_.Screen(), form_[1]), "");
}

TEST_F(PainterState, TheBellGoesThroughTheOutputBuffer) { EXPECT_EQ(terminal_.Beep(), "\a"); }

// The shortest streams found by hand, on xterm-256color in UTF-8, for the first frames
// and the changes of editing and of the boxes.
struct HandBuilt {
  std::size_t script;  // in ProgramScripts()
  std::size_t screen;
  const char* what;
  bool frame;  // a first frame, allowed 15 % more; a change is allowed nothing more
  std::string bytes;
};

const HandBuilt HandBuiltStreams[] = {
    {0, 0, "the colour test", true, HandBuiltColorTest},
    {2, 0, "the form", true, HandBuiltForm},
    {2, 1, "a typed character", false, "A"},
    {2, 4, "Backspace behind the text", false, "\b \b"},
    {2, 5, "Left", false, "\b"},
    {2, 16, "Home, three cells away", false, "\b\b\b"},
    {2, 18, "Enter: the next line", false, "\b\n"},
    {3, 32, "a character typed into the last cell", false, "5\b"},
    {3, 38, "Home, thirty cells away", false, "\x1b[30D"},
    {3, 39, "End", false, "\x1b[31C"},
    {4, 6, "Right in the confirmation box", false,
     "\x1b[15;30H    JA    \x1b[2C\x1b[47m   NEIN   "},
    {4, 7, "Left in the confirmation box", false, "\x1b[22D    JA    \x1b[2C\x1b[46m   NEIN   "},
    {5, 6, "the overwrite question's text", false,
     "\x1b[9;29HDas File PELu.ID existiert\x1b[26D\nbereits!\x1b[16X\x1b[8D\n\u00dcberschreiben "
     "oder Abbruch?\x1b[15;30H\x1b[47mSchreiben\x1b[4C\x1b[46mABBRUCH"},
};

class PainterBytes : public ::testing::TestWithParam<HandBuilt> {};

// The hand-built stream draws the same picture, and the painter needs no more bytes.
TEST_P(PainterBytes, NoMoreThanTheHandBuiltStream) {
  const HandBuilt& hand = GetParam();
  std::vector<ShownScreen> screens = ScreensOf(ProgramScripts()[hand.script]);
  ASSERT_LT(hand.screen, screens.size());
  PaintedTerminal terminal("xterm-256color", Encoding::Utf8);
  ASSERT_TRUE(terminal.Loaded());
  for (std::size_t i = 0; i < hand.screen; ++i) {
    terminal.Paint(screens[i]);
  }
  VtermScreen byHand(25, 80, true);
  byHand.Feed(terminal.Sent());
  byHand.Feed(hand.bytes);
  const ShownScreen& shown = screens[hand.screen];
  EXPECT_EQ(terminal.Differences(byHand, shown), "") << "the hand-built stream for " << hand.what;

  std::string painted = terminal.Paint(shown);
  EXPECT_EQ(terminal.Differences(terminal.Screen(), shown), "") << hand.what;
  double allowed = static_cast<double>(hand.bytes.size()) * (hand.frame ? 1.15 : 1.0);
  EXPECT_LE(static_cast<double>(painted.size()), allowed)
      << hand.what << ": " << painted.size() << " bytes against " << hand.bytes.size()
      << " by hand";
}

INSTANTIATE_TEST_SUITE_P(Xterm256Utf8, PainterBytes, ::testing::ValuesIn(HandBuiltStreams),
                         [](const ::testing::TestParamInfo<HandBuilt>& info) {
                           std::string name = info.param.what;
                           for (char& ch : name) {
                             ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

}  // namespace
