// What the Windows console's control handler makes of each event, and how the console
// then ends: a break as Ctrl-C does, a closed window, a logoff or a shutdown as a hang-up.
// Wine delivers no close, logoff or shutdown event of its own (tests/e2e/wine sends them).
#include "console/win32/control_kinds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/console.h"
#include "support/console_fixture.h"

namespace {

namespace kinds = console::win32::control_kinds;
using ControlEvents = ConsoleTest;

TEST_F(ControlEvents, BreaksEndWith255AndTheEndsOfTheSessionWith129) {
  struct Case {
    std::uint32_t type;
    int exitCode;
    const char* mark;  // written once the console is given back
  };
  const Case cases[] = {
      {kinds::CtrlC, 255, "^C\r\n"}, {kinds::CtrlBreak, 255, "^C\r\n"}, {kinds::Close, 129, ""},
      {kinds::Logoff, 129, ""},      {kinds::Shutdown, 129, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    console::Start(terminal());
    terminal().releases = 0;
    terminal().releasedOutput.clear();
    terminal().pendingSignal = kinds::SignalOf(c.type);
    terminal().Type("x");
    EXPECT_EQ(ExitCodeOf([] { console::ReadKeyChar(); }), c.exitCode);
    EXPECT_EQ(terminal().releases, 1);
    EXPECT_EQ(terminal().releasedOutput, c.mark);
  }
}

// The numbers between and after them are no events the program takes: the next handler
// (Windows' default) gets them.
TEST(ControlKinds, OtherTypesAreLeftToTheNextHandler) {
  for (std::uint32_t type : {3U, 4U, 7U, 0xFFFFFFFFU}) {
    EXPECT_EQ(kinds::SignalOf(type), 0) << type;
  }
}

}  // namespace
