#include "app/run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "pelu-id");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

std::string Text(const ByteString& text) {
  return {reinterpret_cast<const char*>(text.Data()), static_cast<std::size_t>(text.Length())};
}

std::string Describe(const std::vector<const char*>& args) {
  std::string text;
  for (const char* arg : args) {
    text += std::string("[") + arg + "] ";
  }
  return text;
}

TEST(ParseCommandLine, ParameterIsTheFirstRunAboveTheBlankOfTheOperands) {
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
      // Options between the operands are no part of them.
      {{"--status-fd", "3", "INSTALL", "--edit"}, "INSTALL"},
      {{"--directory=/tmp", "", "/m", "/MONO"}, "/m"},
      // After "--" an argument that looks like an option is an operand.
      {{"--", "--help"}, "--help"},
      {{"--from", "x", "--", "--bogus", "INSTALL"}, "--bogus"},
      // A lone dash is no option; after "--" neither is one dash and more.
      {{"-"}, "-"},
      {{"-", "INSTALL"}, "-"},
      {{"--", "-h"}, "-h"},
      {{"--from", "-", "/M"}, "/M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.args));
    const CommandLine parsed = Parse(c.args);
    EXPECT_EQ(parsed.misuse, nullptr) << parsed.misuse;
    EXPECT_EQ(Text(parsed.parameter), c.first);
  }
}

TEST(ParseCommandLine, OptionsInAnyOrderChooseTheMode) {
  struct Case {
    std::vector<const char*> args;
    RunMode mode;
    const char* from;
    bool overwrite;
    const char* directory;
    int statusFd;
  };
  const Case cases[] = {
      {{}, RunMode::Form, nullptr, false, nullptr, -1},
      {{"INSTALL", "--from", "x"}, RunMode::Unattended, "x", false, nullptr, -1},
      {{"--overwrite", "--from", "x"}, RunMode::Unattended, "x", true, nullptr, -1},
      {{"--from=x", "--overwrite"}, RunMode::Unattended, "x", true, nullptr, -1},
      {{"--from", "-", "--directory", "d"}, RunMode::Unattended, "-", false, "d", -1},
      {{"--from==x"}, RunMode::Unattended, "=x", false, nullptr, -1},
      {{"--status-fd", "3", "--print"}, RunMode::Print, nullptr, false, nullptr, 3},
      {{"--check", "--status-fd=0", "--directory=a b"}, RunMode::Check, nullptr, false, "a b", 0},
      {{"/MONO", "--edit"}, RunMode::Edit, nullptr, false, nullptr, -1},
      {{"--directory", "d"}, RunMode::Form, nullptr, false, "d", -1},
      {{"whatever", "--help"}, RunMode::Help, nullptr, false, nullptr, -1},
      {{"--version"}, RunMode::Version, nullptr, false, nullptr, -1},
      // --help and --version answer whatever mode was asked for as well.
      {{"--from", "x", "--print", "--help"}, RunMode::Help, "x", false, nullptr, -1},
      {{"--overwrite", "--version"}, RunMode::Version, nullptr, true, nullptr, -1},
      {{"--", "--from", "x"}, RunMode::Form, nullptr, false, nullptr, -1},
      {{"-h"}, RunMode::Help, nullptr, false, nullptr, -1},
      // A value may begin with a dash.
      {{"--from", "-h"}, RunMode::Unattended, "-h", false, nullptr, -1},
      {{"INSTALL", "-h", "--from", "x"}, RunMode::Help, "x", false, nullptr, -1},
      // --from with --edit fills the form from the file.
      {{"--from", "x", "--edit"}, RunMode::Edit, "x", false, nullptr, -1},
      {{"--edit", "--from=-", "--directory", "d"}, RunMode::Edit, "-", false, "d", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.args));
    const CommandLine parsed = Parse(c.args);
    EXPECT_EQ(parsed.misuse, nullptr) << parsed.misuse;
    EXPECT_EQ(parsed.mode, c.mode);
    EXPECT_STREQ(parsed.fromPath, c.from);
    EXPECT_EQ(parsed.overwrite, c.overwrite);
    EXPECT_STREQ(parsed.directory, c.directory);
    EXPECT_EQ(parsed.statusFd, c.statusFd);
  }
}

TEST(ParseCommandLine, MisuseNamesTheFirstFaultAndStillReadsTheStatusDescriptor) {
  struct Case {
    std::vector<const char*> args;
    const char* misuse;
    const char* offending;
    int statusFd;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option", "--bogus", -1},
      {{"--HELP"}, "unknown option", "--HELP", -1},
      {{"--from"}, "option needs a value", "--from", -1},
      {{"--from", "--overwrite"}, "option needs a value", "--from", -1},
      {{"--from="}, "option with an empty value", "--from=", -1},
      {{"--directory"}, "option needs a value", "--directory", -1},
      {{"--status-fd"}, "option needs a value", "--status-fd", -1},
      {{"--status-fd", "x3"}, "--status-fd expects a descriptor number", "x3", -1},
      {{"--status-fd", "-1"}, "--status-fd expects a descriptor number", "-1", -1},
      {{"--status-fd", "3x"}, "--status-fd expects a descriptor number", "3x", -1},
      {{"--status-fd", "99999999999"},
       "--status-fd expects a descriptor number",
       "99999999999",
       -1},
      {{"--print=yes"}, "option takes no value", "--print=yes", -1},
      {{"--overwrite"}, "--overwrite goes only with --from", nullptr, -1},
      {{"--print", "--from", "x"},
       "--from, --print, --check and --edit exclude one another, but for --from with --edit",
       nullptr,
       -1},
      {{"--edit", "--check"},
       "--from, --print, --check and --edit exclude one another, but for --from with --edit",
       nullptr,
       -1},
      {{"--from", "a", "--from", "b"}, "option given twice", "--from", -1},
      {{"--check", "--check"}, "option given twice", "--check", -1},
      // The old reading by position took this as a wrong argument after the file.
      {{"--from", "x", "--force"}, "unknown option", "--force", -1},
      // The first fault is named; a later --status-fd is still known.
      {{"--bogus", "--status-fd", "7", "--other"}, "unknown option", "--bogus", 7},
      {{"--help", "--bogus"}, "unknown option", "--bogus", -1},
      // One dash and more is an option too: only -h is known.
      {{"-x"}, "unknown option", "-x", -1},
      {{"-help"}, "unknown option", "-help", -1},
      {{"-H"}, "unknown option", "-H", -1},
      {{"-h=1"}, "unknown option", "-h=1", -1},
      {{"/MONO", "-m"}, "unknown option", "-m", -1},
      {{"-h", "-h"}, "option given twice", "-h", -1},
      {{"--from", "x", "--edit", "--overwrite"},
       "--overwrite does not go with --edit: the form asks",
       nullptr,
       -1},
      {{"--from", "x", "--edit", "--check"},
       "--from, --print, --check and --edit exclude one another, but for --from with --edit",
       nullptr,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.args));
    const CommandLine parsed = Parse(c.args);
    EXPECT_STREQ(parsed.misuse, c.misuse);
    EXPECT_STREQ(parsed.offending, c.offending);
    EXPECT_EQ(parsed.statusFd, c.statusFd);
  }
}

}  // namespace

TEST(ParseCommandLine, PlainGoesWithTheFormAndEditOnly) {
  struct Case {
    std::vector<const char*> args;
    RunMode mode;
    const char* misuse;
  };
  const char* const excluded = "--plain goes only with the form, --edit too";
  const Case cases[] = {
      {{"--plain"}, RunMode::Form, nullptr},
      {{"INSTALL", "--plain", "--directory", "d"}, RunMode::Form, nullptr},
      {{"--plain", "--edit"}, RunMode::Edit, nullptr},
      {{"--from", "x", "--plain", "--edit"}, RunMode::Edit, nullptr},
      {{"--plain", "--from", "x"}, RunMode::Form, excluded},
      {{"--print", "--plain"}, RunMode::Form, excluded},
      {{"--plain", "--check"}, RunMode::Form, excluded},
      {{"--plain", "--plain"}, RunMode::Form, "option given twice"},
      {{"--plain", "--help"}, RunMode::Help, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.args));
    const CommandLine parsed = Parse(c.args);
    EXPECT_STREQ(parsed.misuse, c.misuse);
    if (c.misuse == nullptr) {
      EXPECT_EQ(parsed.mode, c.mode);
      EXPECT_TRUE(parsed.plain);
    }
  }
}
