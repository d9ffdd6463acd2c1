#pragma once

// The fixture of every test of pelu-id.exe under wine: skipped where wine or mingw-w64 is
// not installed, failed where the program is not built, is stale or has no prefix.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/plain_run.h"
#include "e2e/wine/wine_run.h"

class WineTest : public E2eTest {
 protected:
  // A cold start of wine takes a few seconds on a busy machine.
  static constexpr std::chrono::milliseconds WineStartTimeout = std::chrono::seconds(30);

  // pelu-id.exe in that folder without a terminal, until it ends.
  e2e::PlainRun RunIn(const std::filesystem::path& dir, std::vector<std::string> arguments) {
    e2e::SessionOptions options = Options(std::move(arguments));
    options.term.clear();
    options.workingDirectory = dir.string();
    return e2e::RunWithoutTerminal(e2e::wine::Options(options), WineStartTimeout,
                                   e2e::ReadUntil::ChildEnds);
  }
  void SetUp() override {
    if (std::string missing = e2e::wine::Missing(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    const std::string unfit = e2e::wine::Unfit();
    ASSERT_TRUE(unfit.empty()) << unfit;
  }
};
