// The README's run command as a new user calls it: by its path, from the folder where the
// file belongs. It builds the release preset when needed, so it may take a while.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness/built_program.h"
#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/plain_run.h"
#include "e2e/harness/pty_session.h"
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
  ASSERT_NO_FATAL_FAILURE(e2e::WriteAndWaitForExit(session, false));
  EXPECT_EQ(session.Exit().code, 0);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"),
            e2e::Line("ABC") + e2e::Line("") + e2e::Line("") + e2e::Line("4711"));
  EXPECT_EQ(fs::exists(checkoutFile), inCheckoutBefore) << "written into the checkout";
}

}  // namespace

namespace {

// The unattended example as README shows it, indented under its heading, joined.
std::string ReadmeExample() {
  const std::vector<std::string> lines = FileLines(fs::path(PELU_SOURCE_DIR) / "README.md");
  auto heading = std::find(lines.begin(), lines.end(), "### Without a person at the terminal");
  auto start = std::find_if(heading, lines.end(), [](const std::string& line) {
    return line.rfind("    printf", 0) == 0;
  });
  std::string command;
  for (auto line = start; line != lines.end() && line->rfind("    ", 0) == 0; ++line) {
    command += line->substr(4) + "\n";
  }
  return command;
}

// The manual page's example, with mandoc's escapes read.
std::string ManualExample() {
  const std::vector<std::string> lines = FileLines(fs::path(PELU_SOURCE_DIR) / "man/pelu-id.1");
  auto section = std::find(lines.begin(), lines.end(), ".Sh EXAMPLES");
  auto start = std::find(section, lines.end(), ".Bd -literal -offset indent");
  std::string command;
  for (auto line = start == lines.end() ? start : start + 1; line != lines.end() && *line != ".Ed";
       ++line) {
    std::string text = *line;
    for (const auto& [escape, plain] :
         {std::pair<std::string, std::string>{"\\-", "-"}, {"\\e", "\\"}, {"\\(:u", "\xC3\xBC"}}) {
      for (std::size_t at = text.find(escape); at != std::string::npos;
           at = text.find(escape, at + plain.size())) {
        text.replace(at, escape.size(), plain);
      }
    }
    command += text.substr(text.find_first_not_of(' ')) + "\n";
  }
  return command;
}

std::string WithoutIndent(const std::string& text) {
  std::string plain;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    plain += line.substr(line.find_first_not_of(' ')) + "\n";
  }
  return plain;
}

// After the two commands the example runs as written, from the checkout's folder; here a
// folder whose build-release is the checkout's, so that nothing lands in the checkout.
// The manual is read where the program is installed: its example calls pelu-id by name.
TEST_F(RunUtilityScript, ReadmeExampleRunsAfterTheTwoCommandsAndTheManualShowsTheSame) {
  const std::string example = ReadmeExample();
  const std::string checkoutName = "build-release/pelu-id";
  const std::size_t call = example.find(checkoutName + " --from -");
  ASSERT_NE(call, std::string::npos) << example;
  std::string installed = example;
  installed.replace(call, checkoutName.size(), "pelu-id");
  EXPECT_EQ(WithoutIndent(ManualExample()), WithoutIndent(installed));
  const std::string outdated = e2e::OutdatedProgram(PELU_RELEASE_BINARY, PELU_RELEASE_SOURCES);
  ASSERT_TRUE(outdated.empty()) << outdated;
  fs::create_directory_symlink(fs::path(PELU_SOURCE_DIR) / "build-release",
                               WorkDir() / "build-release");
  e2e::SessionOptions options = Options({"-ec", example});
  options.binary = "/bin/sh";
  options.term.clear();
  e2e::PlainRun run = e2e::RunWithoutTerminal(options);
  EXPECT_EQ(run.status.code, 0) << run.err;
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), e2e::Line("MUSTER GMBH") + e2e::Line("M\x9ANCHEN") +
                                                  e2e::Line("") + e2e::Line("LIZENZ 4711"));
  EXPECT_EQ(FileBytes(WorkDir() / "status.txt"), "written\n");
}

}  // namespace
