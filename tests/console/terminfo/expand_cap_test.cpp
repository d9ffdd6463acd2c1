#include <gtest/gtest.h>

#include <string>

#include "console/terminfo/terminfo.h"
#include "support/term_caps.h"

namespace {

struct ExpandCase {
  const char* name;
  const char* cap;
  int first;
  int second;
  std::string expected;
};

// Plain decimal forms are printed without tiparm, the others through it: both as
// terminfo defines them.
const ExpandCase ExpandCases[] = {
    {"cup counts from 1", "\x1b[%i%p1%d;%p2%dH", 4, 9, "\x1b[5;10H"},
    {"the first cell", "\x1b[%i%p1%d;%p2%dH", 0, 0, "\x1b[1;1H"},
    {"ech without %i", "\x1b[%p1%dX", 33, 0, "\x1b[33X"},
    {"padding is no byte", "\x1b[%i%p1%d;%p2%dH$<5>", 23, 79, "\x1b[24;80H"},
    {"parameters the other way round", "\x1b[%p2%d;%p1%dR", 3, 7, "\x1b[7;3R"},
    {"a percent sign", "%%%p1%d", 12, 0, "%12"},
    {"arithmetic, through tiparm", "\x1b[%p1%{1}%+%d;%p2%{1}%+%dH", 4, 9, "\x1b[5;10H"},
    {"a conditional colour, through tiparm",
     "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 11, 0, "\x1b[93m"},
    {"rep's character, through tiparm", "%p1%c\x1b[%p2%{1}%-%db", 'x', 5, "x\x1b[4b"},
    {"no parameters", "\x1b[K", 0, 0, "\x1b[K"},
};

class ExpandCapTest : public ::testing::TestWithParam<ExpandCase> {
 protected:
  // tiparm needs a terminal description loaded.
  void SetUp() override { ASSERT_TRUE(LoadCapsOf("xterm-256color", caps_)); }
  console::TermCaps caps_{};
};

TEST_P(ExpandCapTest, AsTerminfoDefinesIt) {
  const ExpandCase& c = GetParam();
  char out[console::CapBytesMax];
  std::size_t length = console::ExpandCap(c.cap, out, sizeof out, c.first, c.second);
  EXPECT_EQ(std::string(out, length), c.expected) << c.name;
  EXPECT_EQ(console::ExpandCap(c.cap, out, c.expected.size() - 1, c.first, c.second), 0U)
      << c.name << ": what does not fit gives nothing";
}

INSTANTIATE_TEST_SUITE_P(Forms, ExpandCapTest, ::testing::ValuesIn(ExpandCases),
                         [](const ::testing::TestParamInfo<ExpandCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

}  // namespace
