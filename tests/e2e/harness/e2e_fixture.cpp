#include "e2e/harness/e2e_fixture.h"

#include <string>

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

e2e::PlainRun E2eTest::RunPlain(std::vector<std::string> arguments) const {
  e2e::SessionOptions options = Options(std::move(arguments));
  options.term.clear();
  return e2e::RunWithoutTerminal(options);
}

std::filesystem::path E2eTest::DamagedProgramCopy() const {
  std::string image = FileBytes(PELU_ID_BINARY);
  const std::string marker("\xA7\x1F\x6BPELU\x02STAMP\x9D\xE4\x30", 16);
  const std::size_t at = image.find(marker);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no stamp in " << PELU_ID_BINARY;
    return {};
  }
  image[at + marker.size()] = static_cast<char>(image[at + marker.size()] ^ 1);
  const std::filesystem::path copy = WorkDir() / "pelu-id-damaged";
  WriteFileBytes(copy, image);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  return copy;
}
