#include "app/reports/quoted_name.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

namespace {

struct Case {
  std::string name;
  std::string shown;  // as GNU ls --quoting-style=shell-escape shows it under a UTF-8 locale
};

const Case Cases[] = {
    {"lines.txt", "lines.txt"},
    {"/tmp/a-b_c,d+e@f%g=h:i^j", "/tmp/a-b_c,d+e@f%g=h:i^j"},
    {"", "''"},
    {"a b", "'a b'"},
    {"$HOME;rm", "'$HOME;rm'"},
    {"it's", "'it'\\''s'"},
    {"a\nb", "'a'$'\\n''b'"},
    {"\n", "$'\\n'"},
    {"end\r\n", "'end'$'\\r\\n'"},
    {"\x1b[31mred", "$'\\033''[31mred'"},
    {"a\tb\x7f", "'a'$'\\t''b'$'\\177'"},
    {"M\xC3\xBCnchen", "M\xC3\xBCnchen"},
    {"M\xC3\xBCnchen 1", "'M\xC3\xBCnchen 1'"},
    {"\xC2\x9B"
     "31m",
     "$'\\302\\233''31m'"},  // the C1 control CSI in UTF-8
    {"\xFF", "$'\\377'"},
    {"\xC0\xAF", "$'\\300\\257'"},           // overlong
    {"\xED\xA0\x80", R"($'\355\240\200')"},  // a surrogate
    {"\xE2\x82", "$'\\342\\202'"},           // cut off
};

// What bash reads the quoted form back as: the name, if the quoting is right.
std::string ReadBackByBash(const std::string& quoted) {
  int out[2];
  if (pipe(out) != 0) {
    return "<no pipe>";
  }
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    const std::string script = "printf %s " + quoted;
    execl("/bin/bash", "bash", "--norc", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string back;
  char buffer[4096];
  for (ssize_t got = 0; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
    back.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? back : "<bash failed>";
}

bool OneHarmlessLine(std::string_view shown) {
  for (char c : shown) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      return false;
    }
  }
  return true;
}

TEST(QuotedName, ShowsNamesAsLsDoesAndBashReadsThemBack) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.shown);
    const std::string shown(Quoted(c.name).View());
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(ReadBackByBash(shown), c.name);
  }
}

TEST(QuotedName, RandomBytesGiveOneLineWithoutControlsThatReadsBack) {
  std::mt19937 random(20);
  for (int round = 0; round < 40; ++round) {
    std::string name;
    for (int i = 0, length = static_cast<int>(random() % 12); i < length; ++i) {
      name.push_back(static_cast<char>(random() % 255 + 1));  // no NUL in an argument
    }
    const std::string shown(Quoted(name).View());
    SCOPED_TRACE(shown);
    EXPECT_TRUE(OneHarmlessLine(shown));
    EXPECT_EQ(ReadBackByBash(shown), name);
  }
}

TEST(QuotedName, NameBeyondTheLimitIsCutWithAMark) {
  std::string name;
  while (name.size() < QuotedName::NameLimit + 10) {
    name += "a\x01";  // the longest quoting there is
  }
  const QuotedName quoted = Quoted(name);
  EXPECT_EQ(quoted.View().substr(quoted.length - 3), "...");
  EXPECT_TRUE(OneHarmlessLine(quoted.View()));
  EXPECT_EQ(ReadBackByBash(std::string(quoted.View().substr(0, quoted.length - 3))),
            name.substr(0, QuotedName::NameLimit));
  EXPECT_EQ(Quoted(std::string(QuotedName::NameLimit, 'a')).View(),
            std::string(QuotedName::NameLimit, 'a'));
}

}  // namespace
