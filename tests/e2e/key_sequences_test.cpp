#include <gtest/gtest.h>

#include <string>

#include "app/temp_dir.h"
#include "e2e/pty_session.h"

namespace {

using e2e::PtySession;
using e2e::SessionOptions;

// Whatever TERM says, the sequences of the common terminals work as the keys they are:
// an xterm's Home (ESC O H) under TERM=linux, a console's Home (ESC [ 1 ~) under
// TERM=xterm-256color.
TEST(KeySequencesE2e, CommonTerminalsKeysWorkUnderAnyTerm) {
  struct Step {
    const char* bytes;
    const char* field;
  };
  const Step steps[] = {
      {"abc", "ABC"},
      {"\033[1~X", "XBC"},                // Home, overwrite
      {"\033[4~D", "XBCD"},               // End
      {"\033[D\033[DY", "XBYD"},          // Left twice
      {"\033OH\033[3~", "BYD"},           // Home, Delete
      {"\033[F\033OD\033[2~Z", "BYZD"},   // End, Left, Insert, insert Z
      {"\033[7~\033OC\033[CQ", "BYQZD"},  // Home, Right twice, still inserting
  };
  for (const char* term : {"xterm-256color", "linux", "vt100", "screen"}) {
    SCOPED_TRACE(term);
    TempDirScope dir;
    SessionOptions options;
    options.arguments = {"INSTALL"};
    options.term = term;
    options.workingDirectory = dir.path().string();
    PtySession session(options);
    ASSERT_TRUE(
        session.WaitFor([&] { return session.CursorRow() == 18 && session.CursorColumn() == 30; },
                        "the editor of line 1"));
    for (const Step& step : steps) {
      session.Type(step.bytes);
      EXPECT_TRUE(session.WaitForText(30, 18, std::string(step.field) + " ")) << step.bytes;
    }
    session.CtrlC();
    EXPECT_TRUE(session.WaitForExit());
  }
}

}  // namespace
