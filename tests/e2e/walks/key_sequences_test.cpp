#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/pty_session.h"
#include "e2e/harness/typed_lines.h"
#include "support/temp_dir.h"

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

using e2e::TypedCase;

// The shared table in libvterm under two TERMs whose key strings differ most: an xterm's
// (which ncurses knows many modified keys of) and the Linux console's.
class TypedLinesE2e : public E2eTest,
                      public ::testing::WithParamInterface<std::tuple<const char*, TypedCase>> {};

TEST_P(TypedLinesE2e, TheFileHoldsWhatWasMeant) {
  const auto& [term, typedCase] = GetParam();
  e2e::SessionOptions options = Options({"INSTALL"});
  options.term = term;
  options.locale = typedCase.locale;
  PtySession& s = Start(options);
  e2e::TypeAndConfirm(s, typedCase);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), e2e::StoredBytes(typedCase));
}

INSTANTIATE_TEST_SUITE_P(Terminals, TypedLinesE2e,
                         ::testing::Combine(::testing::Values("xterm-256color", "linux"),
                                            ::testing::ValuesIn(e2e::TypedCases())),
                         [](const auto& info) {
                           std::string term = std::get<0>(info.param);
                           std::replace(term.begin(), term.end(), '-', '_');
                           return term + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
