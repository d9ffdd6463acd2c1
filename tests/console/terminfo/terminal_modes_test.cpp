#include "console/terminfo/terminal_modes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>

#include "console/terminfo/painted_terminal.h"
#include "console/terminfo/program_screens.h"
#include "console/terminfo/vterm_screen.h"
#include "support/term_caps.h"

namespace {

// The types the painter is tried on; xterm-256color has no enacs and no SO/SI strings.
const char* const Types[] = {"xterm-256color", "screen-256color", "tmux-256color",
                             "linux",          "vt100",           "xterm-direct"};

bool HasInsertMode(const console::TermCaps& caps) { return caps.insertOff != nullptr; }
bool FlashesScreenMode(const console::TermCaps& caps) {
  return caps.flash != nullptr && std::string(caps.flash).find("\x1b[?5h") != std::string::npos;
}
bool Both(const console::TermCaps& caps) { return HasInsertMode(caps) && FlashesScreenMode(caps); }

struct LeftOver {
  const char* name;
  const char* bytes;
  // A type without it cannot be in that state: a VT100 has no insert mode, and the
  // screen mode is reset only where the visual bell uses it.
  bool (*possible)(const console::TermCaps&) = nullptr;
};

// What a program that crashed may leave behind.
const LeftOver LeftOvers[] = {
    {"nothing", ""},
    {"scroll_region", "\x1b[1;12r"},
    {"origin_mode", "\x1b[5;20r\x1b[?6h"},
    {"insert_mode", "\x1b[4h", HasInsertMode},
    {"shifted_in_G1", "\x1b)0\x0e"},
    {"G0_line_drawing", "\x1b(0"},
    {"hidden_cursor", "\x1b[?25l"},
    {"reverse_screen", "\x1b[?5h", FlashesScreenMode},
    {"all_of_them", "\x1b[5;20r\x1b[?6h\x1b[4h\x1b)0\x0e\x1b(0\x1b[?25l", HasInsertMode},
    {"all_and_reverse_screen", "\x1b[5;20r\x1b[?6h\x1b[4h\x1b)0\x0e\x1b(0\x1b[?25l\x1b[?5h", Both},
};

std::string Identifier(std::string text) {
  for (char& ch : text) {
    ch = std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '_';
  }
  return text;
}

using ModeCase = std::tuple<const char*, LeftOver>;

// The caps of the type, or a skip where it cannot have been left so.
bool CapsFor(const ModeCase& modeCase, console::TermCaps& caps) {
  const auto& [type, leftOver] = modeCase;
  return LoadCapsOf(type, caps) && (leftOver.possible == nullptr || leftOver.possible(caps));
}

// The colour test, the form and both boxes, run once for all cases.
const std::vector<const KeyScript*>& Scripts() {
  static const std::vector<const KeyScript*> scripts = [] {
    std::vector<const KeyScript*> chosen;
    for (const KeyScript& script : ProgramScripts()) {
      std::string name = script.name;
      if (name.starts_with("colour test, then") || name.starts_with("confirmation") ||
          name.starts_with("overwrite")) {
        chosen.push_back(&script);
      }
    }
    return chosen;
  }();
  return scripts;
}

const std::vector<std::vector<ShownScreen>>& AllScreens() {
  static const std::vector<std::vector<ShownScreen>> screens = [] {
    std::vector<std::vector<ShownScreen>> all;
    for (const KeyScript* script : Scripts()) {
      all.push_back(ScreensOf(*script));
    }
    return all;
  }();
  return screens;
}

class StartAfterLeftOvers : public ::testing::TestWithParam<ModeCase> {};

// Every screen of the form and of both boxes gives its picture, whatever was left.
TEST_P(StartAfterLeftOvers, EveryScreenGivesItsPicture) {
  const auto& [type, leftOver] = GetParam();
  if (console::TermCaps caps{}; !CapsFor(GetParam(), caps)) {
    GTEST_SKIP() << type << " cannot be left in this state";
  }
  ASSERT_EQ(AllScreens().size(), 3U);
  for (std::size_t s = 0; s < AllScreens().size(); ++s) {
    PaintedTerminal terminal(type, Encoding::Utf8, 25, 80, leftOver.bytes);
    ASSERT_TRUE(terminal.Loaded()) << type;
    const std::vector<ShownScreen>& screens = AllScreens()[s];
    for (std::size_t i = 0; i < screens.size(); ++i) {
      terminal.Paint(screens[i]);
      ASSERT_EQ(terminal.Differences(terminal.Screen(), screens[i]), "")
          << Scripts()[s]->name << ", screen " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Types, StartAfterLeftOvers,
                         ::testing::Combine(::testing::ValuesIn(Types),
                                            ::testing::ValuesIn(LeftOvers)),
                         [](const auto& info) {
                           return Identifier(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

class EndAfterLeftOvers : public ::testing::TestWithParam<ModeCase> {};

// What the end leaves, seen by the next program: a line feed on the last row scrolls the
// whole screen, a character overwrites, and 'q' is a letter, not a line.
TEST_P(EndAfterLeftOvers, LeavesTheListedState) {
  const auto& [type, leftOver] = GetParam();
  console::TermCaps caps{};
  if (!CapsFor(GetParam(), caps)) {
    GTEST_SKIP() << type << " cannot be left in this state";
  }
  char start[console::ModeBytesMax];
  char end[console::ModeBytesMax];
  VtermScreen screen(25, 80, true);
  screen.Feed(leftOver.bytes);
  screen.Feed(std::string(start, console::StartBytes(caps, 25, start)));
  screen.Feed(std::string(end, console::EndBytes(caps, 25, end)));
  // Absolute moves as the next program would make them; origin mode stays the user's.
  screen.Feed("\x1b[20;1HM\x1b[25;1Hxyz\x1b[25;1Hq\n");
  EXPECT_EQ(screen.At(18, 0).ch, U'M') << "the whole screen scrolled up by one";
  EXPECT_EQ(screen.At(23, 0).ch, U'q');
  EXPECT_EQ(screen.At(23, 1).ch, U'y');
  EXPECT_EQ(screen.At(23, 2).ch, U'z');
  EXPECT_EQ(screen.At(23, 3).ch, U' ');
  EXPECT_FALSE(screen.At(23, 0).reverse) << "the screen's polarity normal";
  EXPECT_TRUE(screen.CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Types, EndAfterLeftOvers,
                         ::testing::Combine(::testing::ValuesIn(Types),
                                            ::testing::ValuesIn(LeftOvers)),
                         [](const auto& info) {
                           return Identifier(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

// Fixed ANSI bytes go only where the description speaks ANSI; elsewhere only what it names.
TEST(StartBytes, NoAnsiGuessForATypeThatIsNotAnsi) {
  console::TermCaps caps{};
  ASSERT_TRUE(LoadCapsOf("xterm-256color", caps));
  char bytes[console::ModeBytesMax];
  std::string ansi(bytes, console::StartBytes(caps, 25, bytes));
  EXPECT_NE(ansi.find("\x1b[r"), std::string::npos);
  EXPECT_NE(ansi.find('\x0f'), std::string::npos);
  EXPECT_NE(ansi.find("\x1b[4l"), std::string::npos);
  caps.address = "\x1b=%p1%' '%+%c%p2%' '%+%c";  // an ADM-3A-like cup
  caps.scrollRegion = nullptr;
  caps.insertOff = nullptr;
  caps.endAcs = nullptr;
  std::string named;
  for (const char* cap : {caps.enterScreen, caps.keypadOn}) {
    char capBytes[console::CapBytesMax];
    named.append(capBytes, console::ExpandCap(cap, capBytes, sizeof capBytes));
  }
  EXPECT_EQ(std::string(bytes, console::StartBytes(caps, 25, bytes)), named);
}

}  // namespace

namespace {

// Keyboard protocols and mouse reports: which type gets which bytes, and where. The
// kitty flags are pushed on the alternate screen's own stack and popped before leaving
// it; the private markers never reach the Linux console or a DEC type.
TEST(StartBytes, KeyboardProtocolsAndMouseReportsOff) {
  struct Case {
    const char* type;
    bool privateMarkers;
    bool mouse;
  };
  const std::string kittyPush = "\x1b[>0u";
  const std::string kittyPop = "\x1b[<u";
  const std::string otherKeysOff = "\x1b[>4;0m";
  const std::string otherKeysDefault = "\x1b[>4m";
  const std::string mouseOff = "\x1b[?1000;1002;1003;1005;1006;1015l";
  for (const Case& c :
       {Case{"xterm-256color", true, true}, Case{"tmux-256color", true, true},
        Case{"screen-256color", true, true}, Case{"ansi", true, false},
        Case{"rxvt-unicode-256color", true, true}, Case{"linux", false, true},
        Case{"vt100", false, false}, Case{"vt220", false, false}, Case{"vt52", false, false}}) {
    console::TermCaps caps{};
    ASSERT_TRUE(LoadCapsOf(c.type, caps)) << c.type;
    char bytes[console::ModeBytesMax];
    std::string start(bytes, console::StartBytes(caps, 25, bytes));
    std::string end(bytes, console::EndBytes(caps, 25, bytes));
    char screenBytes[console::CapBytesMax];
    std::string enter(screenBytes,
                      console::ExpandCap(caps.enterScreen, screenBytes, sizeof screenBytes));
    std::string leave(screenBytes,
                      console::ExpandCap(caps.leaveScreen, screenBytes, sizeof screenBytes));
    SCOPED_TRACE(c.type);
    if (c.privateMarkers) {
      ASSERT_NE(start.find(kittyPush), std::string::npos);
      EXPECT_NE(start.find(otherKeysOff), std::string::npos);
      EXPECT_GE(start.find(kittyPush), start.find(enter) + enter.size());
      ASSERT_NE(end.find(kittyPop), std::string::npos);
      EXPECT_NE(end.find(otherKeysDefault), std::string::npos);
      if (!leave.empty()) {
        EXPECT_LT(end.find(kittyPop), end.find(leave));
      }
    } else {
      EXPECT_EQ(start.find("\x1b[>"), std::string::npos);
      EXPECT_EQ(start.find("\x1b[<"), std::string::npos);
      EXPECT_EQ(end.find("\x1b[>"), std::string::npos);
      EXPECT_EQ(end.find("\x1b[<"), std::string::npos);
    }
    EXPECT_EQ(start.find(mouseOff) != std::string::npos, c.mouse);
    EXPECT_EQ(end.find("\x1b[?100"), std::string::npos);  // no mode is turned on at the end
  }
}

}  // namespace
