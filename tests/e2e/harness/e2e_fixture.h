#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

// Each test gets its own empty working directory, removed afterwards, so that tests can
// run in parallel and leave nothing behind. The directory is the test user's, mode 0700:
// open it up before a run as another user (e2e/other_user.h).
class E2eTest : public ::testing::Test {
 protected:
  void TearDown() override;

  [[nodiscard]] const std::filesystem::path& WorkDir() const { return workDir_.path(); }
  // Options for a run in the working directory: xterm-256color, C.UTF-8, 80x25.
  [[nodiscard]] e2e::SessionOptions Options(std::vector<std::string> arguments = {}) const;
  // Starts the program; the session ends with the test at the latest.
  e2e::PtySession& Start(e2e::SessionOptions options);
  e2e::PtySession& Start(std::vector<std::string> arguments = {}) {
    return Start(Options(std::move(arguments)));
  }
  // The program in the working directory without a terminal and without TERM.
  [[nodiscard]] e2e::PlainRun RunPlain(std::vector<std::string> arguments) const;
  // A copy of the program in the working directory whose stamped checksum no longer
  // matches; empty, with a failure, when the stamp is not found.
  [[nodiscard]] std::filesystem::path DamagedProgramCopy() const;

 private:
  TempDir workDir_;
  std::vector<std::unique_ptr<e2e::PtySession>> sessions_;
};
