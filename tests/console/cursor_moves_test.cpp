#include "console/cursor_moves.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>

namespace {

using console::CheapestMove;
using console::TermCaps;

// Which of the terminal's moves the chooser is given.
enum class Offered { All, OnlyAddressAndSteps };

struct Case {
  const char* name;
  const char* term;
  Offered offered;
  int fromRow, fromColumn, toRow, toColumn;
  const char* rewrite;  // the cells in between drawn again, or none
  std::string expected;
};

const Case Cases[] = {
    {"unknown place: absolute", "xterm-256color", Offered::All, -1, 0, 4, 9, nullptr, "\x1b[5;10H"},
    {"already there", "xterm-256color", Offered::All, 4, 9, 4, 9, nullptr, ""},
    {"one right", "xterm-256color", Offered::All, 4, 9, 4, 10, nullptr, "\x1b[C"},
    {"one right over a cell drawn again", "xterm-256color", Offered::All, 4, 9, 4, 10, "x", "x"},
    {"one left", "xterm-256color", Offered::All, 4, 10, 4, 9, nullptr, "\b"},
    {"three left in steps", "xterm-256color", Offered::All, 4, 5, 4, 2, nullptr, "\b\b\b"},
    {"to the first column", "xterm-256color", Offered::All, 4, 50, 4, 0, nullptr, "\r"},
    {"far left: column address", "xterm-256color", Offered::All, 4, 50, 4, 5, nullptr, "\x1b[6G"},
    {"a few right: counted", "xterm-256color", Offered::All, 4, 10, 4, 14, nullptr, "\x1b[4C"},
    {"a few right over short cells", "xterm-256color", Offered::All, 4, 10, 4, 13, "abc", "abc"},
    {"a few right over long cells", "xterm-256color", Offered::All, 4, 10, 4, 13,
     "\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90", "\x1b[3C"},
    {"rewriting is no way left", "xterm-256color", Offered::All, 4, 10, 4, 9, "", "\b"},
    {"another row: absolute", "xterm-256color", Offered::All, 3, 10, 4, 10, "", "\x1b[5;11H"},
    {"no column address: return and one right", "vt100", Offered::All, 4, 50, 4, 1, nullptr,
     "\r\x1b[C"},
    {"no column address: counted left", "vt100", Offered::All, 4, 50, 4, 20, nullptr, "\x1b[30D"},
    {"padding is no byte", "vt100", Offered::All, -1, 0, 0, 0, nullptr, "\x1b[1;1H"},
    {"steps only: two right", "xterm-256color", Offered::OnlyAddressAndSteps, 4, 10, 4, 12, nullptr,
     "\x1b[C\x1b[C"},
    {"steps only: four right cost more than absolute", "xterm-256color",
     Offered::OnlyAddressAndSteps, 4, 10, 4, 14, nullptr, "\x1b[5;15H"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << " (" << c.term << ")"; }

class CheapestMoveTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    nowhere_ = open("/dev/null", O_WRONLY);
    ASSERT_GE(nowhere_, 0);
    const char* problem = nullptr;
    ASSERT_TRUE(console::LoadTermCaps(GetParam().term, nowhere_, caps_, problem))
        << GetParam().term;
  }
  void TearDown() override {
    if (nowhere_ >= 0) {
      close(nowhere_);
    }
  }

  int nowhere_ = -1;
  TermCaps caps_{};
};

TEST_P(CheapestMoveTest, TakesTheFewestBytes) {
  const Case& c = GetParam();
  TermCaps caps = caps_;
  if (c.offered == Offered::OnlyAddressAndSteps) {
    caps.columnAddress = nullptr;
    caps.left = nullptr;
    caps.right = nullptr;
    caps.carriageReturn = nullptr;
  }
  char out[console::MoveBytesMax];
  int rewriteLength = c.rewrite == nullptr ? 0 : static_cast<int>(std::strlen(c.rewrite));
  int length = CheapestMove(caps, c.fromRow, c.fromColumn, c.toRow, c.toColumn, c.rewrite,
                            rewriteLength, out);
  EXPECT_EQ(std::string(out, static_cast<std::size_t>(length)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Moves, CheapestMoveTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

}  // namespace
