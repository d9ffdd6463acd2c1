// The start and end lists byte by byte: what each end must hold, nothing twice, nothing
// the alternate screen makes needless, and the bytes of the first frames and of the end
// on xterm-256color.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminfo/hand_built_streams.h"
#include "console/terminfo/painted_terminal.h"
#include "console/terminfo/program_screens.h"
#include "console/terminfo/terminal_modes.h"
#include "console/terminfo/vterm_screen.h"
#include "support/term_caps.h"

namespace {

std::string Cap(const char* cap) {
  char bytes[console::CapBytesMax];
  return {bytes, console::ExpandCap(cap, bytes, sizeof bytes)};
}

std::string Start(const console::TermCaps& caps, int rows = 25) {
  char bytes[console::ModeBytesMax];
  return {bytes, console::StartBytes(caps, rows, bytes)};
}

std::string End(const console::TermCaps& caps, int rows = 25) {
  char bytes[console::ModeBytesMax];
  return {bytes, console::EndBytes(caps, rows, bytes)};
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

struct EndCase {
  const char* type;
  bool ansi;          // fixed bytes of ANSI controls: SI, csr without parameters
  bool keyProtocols;  // kitty's pop and the modifyOtherKeys reset
  bool screenMode;    // the visual bell is DECSCNM
  bool cleared;       // no other screen gives the user's back
};

const EndCase EndCases[] = {
    {"xterm-256color", true, true, true, false},
    {"xterm-direct", true, true, true, false},
    {"screen-256color", true, true, false, true},
    {"tmux-256color", true, true, false, false},
    {"rxvt-unicode-256color", true, true, true, false},
    {"vte-256color", true, true, true, false},
    {"linux", true, false, true, true},
    {"vt100", true, false, false, true},
};

class EndList : public ::testing::TestWithParam<EndCase> {};

// Each entry in its place, once, and the way back from the alternate screen last but the
// keypad.
TEST_P(EndList, HoldsEveryResetOnce) {
  const EndCase& c = GetParam();
  console::TermCaps caps{};
  ASSERT_TRUE(LoadCapsOf(c.type, caps));
  const std::string end = End(caps);
  const std::string normal = Cap(caps.normal);
  ASSERT_TRUE(end.starts_with(normal)) << "normal rendition first";
  std::vector<std::string> held = {Cap(caps.showCursor), Cap(caps.insertOff), Cap(caps.keypadOff)};
  if (c.ansi) {
    held.emplace_back("\x1b[r");
    EXPECT_EQ(Count(end, "\x0f"), 1U) << "SI once, in sgr0 or on its own";
  }
  if (c.keyProtocols) {
    held.emplace_back("\x1b[<u");
    held.emplace_back("\x1b[>4m");
  }
  if (c.screenMode) {
    held.emplace_back("\x1b[?5l");
  } else {
    EXPECT_EQ(end.find("\x1b[?5"), std::string::npos) << "the screen mode left alone";
  }
  // The list's own entries, beside what rmcup holds (rxvt's resets the scroll region).
  std::string own = end;
  const std::string leave = Cap(caps.leaveScreen);
  if (std::size_t at = own.find(leave); !leave.empty() && at != std::string::npos) {
    own.erase(at, leave.size());
  }
  for (const std::string& part : held) {
    if (!part.empty()) {
      EXPECT_EQ(Count(own, part), 1U) << testing::PrintToString(part);
    }
  }
  EXPECT_FALSE(Cap(caps.showCursor).empty()) << "cnorm, or DEC's where there is none";
  if (!leave.empty()) {
    EXPECT_EQ(Count(end, leave), 1U);
    EXPECT_LT(end.find("\x1b[<u"), end.find(leave)) << "kitty's pop on the alternate screen";
    EXPECT_GT(end.find(Cap(caps.showCursor)), end.find(leave)) << "cnorm after rmcup";
  }
  EXPECT_EQ(Count(end, Cap(caps.endAcs)), 1U) << "rmacs once, also where sgr0 holds it";
  EXPECT_EQ(Count(end, Cap(caps.clearScreen)), c.cleared ? 1U : 0U);
  EXPECT_EQ(end.find("\x1b[?25l"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Types, EndList, ::testing::ValuesIn(EndCases), [](const auto& info) {
  std::string name = info.param.type;
  for (char& ch : name) {
    ch = std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '_';
  }
  return name;
});

// A start on xterm-256color sends no reset twice, with the first frame's own sgr0.
TEST(StartList, NothingTwiceWithTheFirstFrame) {
  PaintedTerminal terminal("xterm-256color", Encoding::Utf8);
  ASSERT_TRUE(terminal.Loaded());
  terminal.Paint(ScreensOf(ProgramScripts()[2])[0]);
  const std::string& sent = terminal.Sent();
  for (const char* part : {"\x1b(B", "\x1b[r", "\x1b[4l", "\x0f", "\x1b[?5l",
                           "\x1b[?1h\x1b=", "\x1b[>0u", "\x1b[>4;0m", "\x1b[?12l\x1b[?25h"}) {
    EXPECT_EQ(Count(sent, part), 1U) << testing::PrintToString(std::string(part));
  }
  EXPECT_EQ(Count(sent, "\x1b[?100"), 1U) << "the mouse modes in one sequence";
}

// Mouse reports of every kind that an earlier program turned on are off, each by name.
TEST(StartList, TurnsEveryMouseModeOff) {
  console::TermCaps caps{};
  ASSERT_TRUE(LoadCapsOf("xterm-256color", caps));
  const std::string start = Start(caps);
  std::size_t at = start.find("\x1b[?1000;");
  ASSERT_NE(at, std::string::npos);
  std::string modes = start.substr(at + 3, start.find('l', at) - at - 3);
  for (const char* mode : {"1000", "1002", "1003", "1005", "1006", "1015"}) {
    SCOPED_TRACE(mode);
    EXPECT_NE((";" + modes + ";").find(std::string(";") + mode + ";"), std::string::npos) << modes;
    VtermScreen screen(25, 80, true);
    screen.Feed(std::string("\x1b[?") + mode + "h\x1b[?1000h");
    screen.Feed(start);
    EXPECT_FALSE(screen.MouseReports());
  }
}

// The goals, which any painter keeps: the first frames within 1.05 times the hand-built
// streams after the start list, and the end at most 68 bytes.
TEST(ListBytes, FirstFramesAndTheEndOnXterm256color) {
  struct Frame {
    std::size_t script;
    const std::string& handBuilt;
    std::size_t most;
  };
  for (const Frame& frame : {Frame{0, HandBuiltColorTest, 618}, Frame{2, HandBuiltForm, 423}}) {
    PaintedTerminal terminal("xterm-256color", Encoding::Utf8);
    ASSERT_TRUE(terminal.Loaded());
    std::size_t start = terminal.Sent().size();
    std::size_t painted = terminal.Paint(ScreensOf(ProgramScripts()[frame.script])[0]).size();
    EXPECT_LE(start + painted, frame.most) << start << " + " << painted;
    EXPECT_LE(static_cast<double>(start + painted),
              1.05 * static_cast<double>(start + frame.handBuilt.size()));
  }
  console::TermCaps caps{};
  ASSERT_TRUE(LoadCapsOf("xterm-256color", caps));
  EXPECT_LE(End(caps).size(), 68U) << testing::PrintToString(End(caps));
}

}  // namespace
