#include "e2e/e2e_fixture.h"

void E2eTest::TearDown() {
  sessions_.clear();  // kills what still runs, before its directory goes
}

e2e::SessionOptions E2eTest::Options(std::vector<std::string> arguments) const {
  e2e::SessionOptions options;
  options.arguments = std::move(arguments);
  options.workingDirectory = WorkDir().string();
  return options;
}

e2e::PtySession& E2eTest::Start(e2e::SessionOptions options) {
  sessions_.push_back(std::make_unique<e2e::PtySession>(std::move(options)));
  return *sessions_.back();
}
