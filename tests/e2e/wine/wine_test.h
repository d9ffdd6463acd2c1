#pragma once

// The fixture of every test of pelu-id.exe under wine: skipped where wine or mingw-w64 is
// not installed, failed where the program is not built, is stale or has no prefix.

#include <gtest/gtest.h>

#include <string>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/wine/wine_run.h"

class WineTest : public E2eTest {
 protected:
  void SetUp() override {
    if (std::string missing = e2e::wine::Missing(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    const std::string unfit = e2e::wine::Unfit();
    ASSERT_TRUE(unfit.empty()) << unfit;
  }
};
