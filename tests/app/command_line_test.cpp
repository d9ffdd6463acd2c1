#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FirstParameter, IsTheFirstRunAboveTheBlank) {
  struct Case {
    std::vector<const char*> args;
    std::string first;
  };
  const Case cases[] = {
      {{}, ""},
      {{"INSTALL", "/MONO"}, "INSTALL"},
      {{"/MONO", "INSTALL"}, "/MONO"},
      {{"  \t/m x"}, "/m"},
      {{"", " ", "install"}, "install"},
      {{"\x01\x1F", "a"}, "a"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"pelu-id"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ByteString first = FirstParameter(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.Data()),
                          static_cast<std::size_t>(first.Length())),
              c.first);
  }
}

}  // namespace
