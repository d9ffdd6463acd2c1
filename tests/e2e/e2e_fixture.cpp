#include "e2e/e2e_fixture.h"

#include <unistd.h>

#include <cstdlib>

void E2eTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pelu-e2e-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  workDir_ = pattern;
}

void E2eTest::TearDown() {
  sessions_.clear();  // kills what still runs
  std::error_code ignored;
  std::filesystem::remove_all(workDir_, ignored);
}

e2e::SessionOptions E2eTest::Options(std::vector<std::string> arguments) const {
  e2e::SessionOptions options;
  options.arguments = std::move(arguments);
  options.workingDirectory = workDir_.string();
  return options;
}

e2e::PtySession& E2eTest::Start(e2e::SessionOptions options) {
  sessions_.push_back(std::make_unique<e2e::PtySession>(std::move(options)));
  return *sessions_.back();
}
