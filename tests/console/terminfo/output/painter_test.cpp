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
    {"tmux-256color", Encoding::Utf8, 25, 80},  {"linux", Encoding::Utf8, 25, 80},
    {"linux", Encoding::Latin1, 25, 80},        {"vt100", Encoding::Utf8, 25, 80},
    {"vt100", Encoding::Ascii, 24, 80},         {"xterm-direct", Encoding::Utf8, 25, 80},
    {"xterm-mono", Encoding::Ascii, 25, 80},    {"xterm-256color", Encoding::Utf8, 30, 100},
    {"xterm-256color", Encoding::Utf8, 24, 80},
};

// The types docs/benchmarks.md names; in ASCII too, where line drawing comes from the alternate set
// and rep may repeat it.
const TermCase SixTypes[] = {
    {"xterm-256color", Encoding::Utf8, 25, 80},  {"xterm-256color", Encoding::Ascii, 25, 80},
    {"screen-256color", Encoding::Utf8, 25, 80}, {"tmux-256color", Encoding::Utf8, 25, 80},
    {"linux", Encoding::Utf8, 25, 80},           {"linux", Encoding::Latin1, 25, 80},
    {"vt100", Encoding::Utf8, 25, 80},           {"xterm-direct", Encoding::Utf8, 25, 80},
    {"xterm-direct", Encoding::Ascii, 25, 80},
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

// Where rep starts in the bytes: the position of its CSI, or npos.
std::size_t FindRepeat(const std::string& bytes, std::size_t from) {
  for (std::size_t at = bytes.find("\x1b[", from); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end])) != 0) {
      ++end;
    }
    if (end > at + 2 && end < bytes.size() && bytes[end] == 'b') {
      return at;
    }
  }
  return std::string::npos;
}

// Streams every terminal with these capabilities shows right: no tab moves, the tab stops
// being the user's, and rep only after a character of one byte.
class PainterStreams : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PainterStreams, NoTabAndNoRepeatOfAGlyphOfSeveralBytes) {
  const auto& [term, scriptIndex] = GetParam();
  PaintedTerminal terminal(term.term, term.encoding, term.rows, term.columns);
  ASSERT_TRUE(terminal.Loaded()) << term.term;
  std::size_t start = terminal.Sent().size();
  for (const ShownScreen& shown : ScreensOf(ProgramScripts()[scriptIndex])) {
    terminal.Paint(shown);
  }
  std::string bytes = terminal.Sent().substr(start);
  EXPECT_EQ(bytes.find('\t'), std::string::npos) << "an HT at " << bytes.find('\t');
  for (std::size_t at = FindRepeat(bytes, 0); at != std::string::npos;
       at = FindRepeat(bytes, at + 1)) {
    ASSERT_GT(at, 0U);
    auto before = static_cast<unsigned char>(bytes[at - 1]);
    bool oneByte = terminal.Utf8() ? before >= 0x20 && before < 0x7F : before >= 0x20;
    EXPECT_TRUE(oneByte) << "rep after byte " << static_cast<int>(before) << " at " << at;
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

INSTANTIATE_TEST_SUITE_P(SixTypes, PainterStreams,
                         ::testing::Combine(::testing::ValuesIn(SixTypes),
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

// Another program may have left the cursor hidden, or shown: the first frame sets it
// either way, and only once.
TEST_F(PainterState, TheFirstFrameSetsTheCursorsVisibility) {
  terminal_.Disturb("\x1b[?25l");  // an installer's spinner, say
  terminal_.Forget();              // before anything was sent: nothing to forget
  std::string first = terminal_.Paint(form_[0]);
  EXPECT_TRUE(first.ends_with("\x1b[?12l\x1b[?25h")) << "cnorm, after the move";
  EXPECT_EQ(terminal_.Differences(terminal_.Screen(), form_[0]), "");
  std::string box = terminal_.Paint(form_[BoxScreen]);
  EXPECT_EQ(box.rfind("\x1b[?25l", 0), 0U) << "the box hides the cursor first";
  EXPECT_EQ(terminal_.Differences(terminal_.Screen(), form_[BoxScreen]), "");

  PaintedTerminal shown("xterm-256color", Encoding::Utf8);
  ASSERT_TRUE(shown.Loaded());
  std::string hidden = shown.Paint(form_[BoxScreen]);
  EXPECT_EQ(hidden.rfind("\x1b[?25l", 0), 0U) << "civis in a first frame without a cursor";
  EXPECT_EQ(shown.Differences(shown.Screen(), form_[BoxScreen]), "");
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
  bool frame;  // a first frame, allowed 5 % more; a change is allowed nothing more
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
  double allowed = static_cast<double>(hand.bytes.size()) * (hand.frame ? 1.05 : 1.0);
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

namespace {

// The bottom right cell, drawn or left by the terminal's capabilities alone, whatever the
// screen holds there.
struct CornerCase {
  const char* term;
  const char* how;
  const char* set;  // what the terminal's own start would have set
  bool drawn;
};

const CornerCase Corners[] = {
    {"xterm-256color", "rmam and smam around it", "", true},
    {"vt100-nam", "no automatic margins: written", "\x1b[?7l", true},
    {"xterm-old", "written before it and pushed on in insert mode", "", true},
    {"cons25", "pushed on by ich1", "", true},
    {"screen-256color", "pushed on by ich", "", true},
    {"pcansi", "none of these: left as it is", "", false},
};

// A character written while the cursor stands in the last cell with the wrap on: what
// scrolls a terminal that wraps at once. libvterm waits for the next character, as many
// do, so the bytes are walked: escape sequences whole, characters one by one.
bool WritesTheCornerWithTheWrapOn(const std::string& sent) {
  VtermScreen screen(25, 80, false);
  bool wrap = true;
  for (std::size_t at = 0; at < sent.size();) {
    std::size_t end = at + 1;
    if (sent[at] == '\x1b' && end < sent.size()) {
      if (sent[end] == '[') {
        while (++end < sent.size() && (sent[end] < 0x40 || sent[end] > 0x7E)) {
        }
        ++end;
      } else {
        end += sent[end] == '(' || sent[end] == ')' ? 2 : 1;
      }
      std::string sequence = sent.substr(at, end - at);
      wrap = sequence == "\x1b[?7l" ? false : sequence == "\x1b[?7h" ? true : wrap;
    } else if (static_cast<unsigned char>(sent[at]) >= 0x20 && wrap && screen.CursorRow() == 24 &&
               screen.CursorColumn() == 79) {
      return true;
    }
    screen.Feed(sent.substr(at, end - at));
    at = end;
  }
  return false;
}

class PainterCorner : public ::testing::TestWithParam<CornerCase> {};

TEST_P(PainterCorner, DrawnWithoutAScrollOrLeft) {
  const CornerCase& c = GetParam();
  PaintedTerminal terminal(c.term, Encoding::Ascii);
  ASSERT_TRUE(terminal.Loaded()) << c.term;
  terminal.Disturb(c.set);
  constexpr std::size_t Last = std::size_t{console::ScreenColumns} * console::ScreenRows - 1;
  ShownScreen shown{};
  shown.screen.fill(console::Cell{' ', 0x07});
  shown.screen[0] = console::Cell{'T', 0x07};
  shown.screen[Last - 1] = console::Cell{'Y', 0x1E};
  shown.cursorColumn = 1;
  shown.cursorRow = 1;
  for (char corner : {'X', 'Z'}) {  // on a cleared screen, then as the one change
    shown.screen[Last] = console::Cell{static_cast<std::uint8_t>(corner), 0x4F};
    terminal.Paint(shown);
    const VtermScreen& screen = terminal.Screen();
    EXPECT_EQ(screen.At(0, 0).ch, U'T') << c.how << ": nothing scrolled";
    EXPECT_EQ(screen.At(24, 78).ch, U'Y') << c.how;
    EXPECT_EQ(screen.At(24, 79).ch, c.drawn ? char32_t(corner) : U' ') << c.how;
    EXPECT_EQ(terminal.Differences(screen, shown), "") << c.how << ", " << corner;
    EXPECT_FALSE(WritesTheCornerWithTheWrapOn(terminal.Sent())) << c.how << ", " << corner;
  }
}

INSTANTIATE_TEST_SUITE_P(Types, PainterCorner, ::testing::ValuesIn(Corners),
                         [](const ::testing::TestParamInfo<CornerCase>& info) {
                           std::string name = info.param.term;
                           for (char& ch : name) {
                             ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

}  // namespace
