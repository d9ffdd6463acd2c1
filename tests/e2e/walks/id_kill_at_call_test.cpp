// pelu-id killed (SIGKILL) just before each of its file calls in turn: afterwards only
// the old or only the new content, and the next run writes. A new file has no name
// before it is whole, so a kill leaves nothing, but for the one moment a replacing file
// has its own name before its rename: that leftover blocks nothing and goes with a
// later run once it is a minute old.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "app/id_file/id_file_temp.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/other_user.h"
#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace {

using e2e::Key;
using e2e::Line;
using e2e::OtherUser;
using e2e::PtySession;
using e2e::SessionOptions;
namespace fs = std::filesystem;

// More than any run makes; the loop ends at the first run that is not stopped.
constexpr int MostCalls = 64;

const std::string NewContent = Line("NEU") + Line("") + Line("") + Line("");
const std::string NextContent = Line("DANACH") + Line("") + Line("") + Line("");

struct Case {
  const char* name;
  bool inPlace;     // as the other user, in a folder that takes no new file
  const char* old;  // nullptr: no file before
  int leftovers;    // kills that leave a file beside pelu.ID
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class KillAtCallE2e : public ::testing::TestWithParam<Case> {};

// Types the lines and confirms, answering Schreiben if the question comes, until the
// program has stopped itself or ended.
void WalkToTheStop(PtySession& s, const std::string& line) {
  e2e::EnterLines(s, {line, "", "", ""});
  s.Press(Key::Enter);  // JA
  ASSERT_TRUE(
      s.WaitFor([&] { return s.Stopped() || !s.Running() || e2e::OverwriteQuestionShown(s); },
                "the stop, the end or the overwrite question"));
  if (e2e::OverwriteQuestionShown(s) && !s.Stopped()) {
    s.Press(Key::Enter);  // Schreiben
    ASSERT_TRUE(s.WaitFor([&] { return s.Stopped() || !s.Running(); }, "the stop or the end"));
  }
}

TEST_P(KillAtCallE2e, OldOrNewContentAndNoTemporaryFileAfterTheNextRun) {
  const Case c = GetParam();
  std::optional<OtherUser> user;
  std::optional<OtherUser> stoppingUser;
  if (c.inPlace) {
    user.emplace();
    stoppingUser.emplace(PELU_ID_CALL_STOPS_BINARY);
    if (!user->Available()) {
      GTEST_SKIP() << user->Problem();
    }
  }
  const std::string old = c.old == nullptr ? "" : c.old;
  int stops = 0;
  int leftovers = 0;  // kills that left a temporary file for the next run
  for (int call = 1; call <= MostCalls; ++call) {
    SCOPED_TRACE("killed before call " + std::to_string(call));
    TempDir dir;
    fs::path id = dir.path() / "pelu.ID";
    if (c.old != nullptr) {
      WriteFileBytes(id, old);
    }
    if (c.inPlace) {
      ASSERT_EQ(chown(id.c_str(), OtherUser::Uid, OtherUser::Gid), 0);
      e2e::ClosedToOthers(dir.path());
    }
    SessionOptions options;
    options.arguments = {"INSTALL"};
    options.workingDirectory = dir.path().string();
    SessionOptions stopping = options;
    stopping.binary = PELU_ID_CALL_STOPS_BINARY;
    stopping.environment = {"PELU_STOP_AT_CALL=" + std::to_string(call)};
    if (c.inPlace) {
      options = user->Run(options);
      stopping = stoppingUser->Run(stopping);
    }
    {
      PtySession s(stopping);
      WalkToTheStop(s, "neu");
      if (!s.Stopped()) {
        // Past the last call: the run went through.
        ASSERT_TRUE(s.WaitForExit());
        EXPECT_EQ(s.Exit().code, 0) << s.Dump();
        EXPECT_EQ(FileBytes(id), NewContent);
        break;
      }
      ++stops;
      s.Signal(SIGKILL);
      ASSERT_TRUE(s.WaitForExit());
      EXPECT_EQ(s.Exit().signal, SIGKILL);
    }
    std::set<std::string> entries = DirectoryEntries(dir.path());
    entries.erase("pelu.ID");
    leftovers += entries.empty() ? 0 : 1;
    for (const std::string& name : entries) {
      EXPECT_TRUE(temp_file::IsTempName(name.c_str())) << name;
    }
    std::string stored = FileBytes(id);
    EXPECT_TRUE(stored == NewContent || (stored == old && (c.old != nullptr) == fs::exists(id)))
        << "neither old nor new: " << stored.size() << " bytes";
    bool exists = fs::exists(id);
    PtySession next(options);
    e2e::EnterLines(next, {"danach", "", "", ""});
    ASSERT_NO_FATAL_FAILURE(e2e::WriteAndWaitForExit(next, exists));
    EXPECT_EQ(next.Exit().code, 0) << next.Dump();
    EXPECT_EQ(FileBytes(id), NextContent);
    entries.insert("pelu.ID");
    EXPECT_EQ(DirectoryEntries(dir.path()), entries) << "the next run left a file or took one";
  }
  EXPECT_GE(stops, 10) << "too few file calls seen to have stopped at each";
  EXPECT_EQ(leftovers, c.leftovers) << leftovers << " kills left a temporary file";
  RecordProperty("calls", stops);
  RecordProperty("leftovers", leftovers);
}

INSTANTIATE_TEST_SUITE_P(
    BothPaths, KillAtCallE2e,
    ::testing::Values(Case{"replacing_a_file", false, "OLD CONTENT, NOT OURS\r\n", 1},
                      Case{"new_file", false, nullptr, 0},
                      Case{"in_place_over_a_shorter_file", true, "OLD CONTENT, NOT OURS\r\n", 0},
                      Case{"in_place_over_an_identification", true,
                           "ALT                             \r\n"
                           "                                \r\n"
                           "                                \r\n"
                           "                                \r\n",
                           0}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
