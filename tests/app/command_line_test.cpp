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

namespace {

CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "pelu-id");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(ParseCommandLine, OnlyTheThreeOptionsLeaveTheForm) {
  struct Case {
    std::vector<const char*> args;
    RunMode mode;
  };
  const Case cases[] = {
      {{}, RunMode::Form},
      {{"INSTALL", "--from", "x"}, RunMode::Form},
      {{"--overwrite", "--from", "x"}, RunMode::Form},
      {{"--HELP"}, RunMode::Form},
      {{"-h"}, RunMode::Form},
      {{"--help", "whatever"}, RunMode::Help},
      {{"--version"}, RunMode::Version},
      {{"--from", "x"}, RunMode::Unattended},
      {{"--from"}, RunMode::Misused},
      {{"--from", "x", "INSTALL"}, RunMode::Misused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "none" : c.args.front());
    EXPECT_EQ(Parse(c.args).mode, c.mode);
  }
}

TEST(ParseCommandLine, FromTakesTheNextArgumentAsItsFile) {
  CommandLine plain = Parse({"--from", "--overwrite"});
  EXPECT_EQ(plain.mode, RunMode::Unattended);
  EXPECT_STREQ(plain.fromPath, "--overwrite");
  EXPECT_FALSE(plain.overwrite);

  CommandLine overwriting = Parse({"--from", "-", "--overwrite"});
  EXPECT_EQ(overwriting.mode, RunMode::Unattended);
  EXPECT_STREQ(overwriting.fromPath, "-");
  EXPECT_TRUE(overwriting.overwrite);

  CommandLine misused = Parse({"--from", "x", "--force"});
  EXPECT_STREQ(misused.offending, "--force");
}

}  // namespace
