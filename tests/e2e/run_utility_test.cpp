// The README's run command as a new user calls it: by its path, from the folder where the
// file belongs. It builds the release preset when needed, so it may take a while.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/e2e_fixture.h"
#include "e2e/form_steps.h"
#include "e2e/pty_session.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RunUtilityScript : public E2eTest {};

TEST_F(RunUtilityScript, CalledByItsPathWritesIntoTheCallersFolder) {
  const fs::path checkoutFile = fs::path(PELU_SOURCE_DIR) / "pelu.ID";
  const bool inCheckoutBefore = fs::exists(checkoutFile);
  e2e::SessionOptions options = Options({PELU_SOURCE_DIR "/tools/run-utility.sh", "INSTALL"});
  options.binary = "/bin/bash";
  e2e::PtySession& session = Start(options);
  ASSERT_TRUE(e2e::WaitForEditor(session, 1, 540s));
  e2e::EnterLines(session, {"abc", "", "", "4711"});
  session.Press(e2e::Key::Enter);  // JA
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.Exit().code, 0);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"),
            e2e::Line("ABC") + e2e::Line("") + e2e::Line("") + e2e::Line("4711"));
  EXPECT_EQ(fs::exists(checkoutFile), inCheckoutBefore) << "written into the checkout";
}

}  // namespace
