#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/pty_session.h"
#include "support/id_form_cases.h"
#include "support/id_form_screen.h"
#include "support/id_lines.h"
#include "support/temp_dir.h"

namespace {

using e2e::PtySession;
using e2e::WaitForEditor;

class IdEntryE2e : public E2eTest {
 protected:
  [[nodiscard]] std::filesystem::path IdPath() const { return WorkDir() / "pelu.ID"; }

  static void ExpectNothingPrinted(const PtySession& session) {
    for (int row = 1; row <= session.Rows(); ++row) {
      EXPECT_EQ(session.RowText(row), "") << "row " << row << "\n" << session.Dump();
    }
  }
};

class IdEntryScheme : public IdEntryE2e, public ::testing::WithParamInterface<FormScheme> {};

TEST_P(IdEntryScheme, FormCellsAndColors) {
  PtySession& session = Start({GetParam().parameter});
  ASSERT_TRUE(WaitForEditor(session, 1));
  e2e::ExpectFirstEditorScreen(session, GetParam());
}

INSTANTIATE_TEST_SUITE_P(BothSchemes, IdEntryScheme, ::testing::Values(ColorForm, MonoForm),
                         [](const ::testing::TestParamInfo<FormScheme>& info) {
                           return std::string(info.param.name);
                         });

class IdEntryScenario : public IdEntryE2e, public ::testing::WithParamInterface<FormScenario> {};

TEST_P(IdEntryScenario, StoresTheLinesAndEndsWith0) {
  e2e::WriteFileBefore(GetParam(), IdPath());
  PtySession& session = Start({"INSTALL"});
  ASSERT_NO_FATAL_FAILURE(e2e::StoreByScenario(session, GetParam(), IdPath()));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_FALSE(session.AltScreen()) << "the terminal was given back";
  EXPECT_TRUE(session.CursorVisible());
  ExpectNothingPrinted(session);
}

INSTANTIATE_TEST_SUITE_P(Runs, IdEntryScenario, ::testing::ValuesIn(FormScenarios()),
                         [](const ::testing::TestParamInfo<FormScenario>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
