#include "console/terminfo/output/cursor_moves.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <string>

#include "support/term_caps.h"

namespace {

using console::CursorMoves;
using console::CursorPlace;
using console::TermCaps;

// Rows of cells as a move may use them: each character is a cell drawn again as itself,
// '=' as a double line (three bytes in UTF-8), '?' one that cannot be drawn again.
class RowCells final : public console::ShownCells {
 public:
  explicit RowCells(std::map<int, std::string> rows) : rows_(std::move(rows)) {}

  int Redraw(int row, int from, int to, char* out, int capacity) const override {
    auto found = rows_.find(row);
    if (found == rows_.end() || to > static_cast<int>(found->second.size())) {
      return -1;
    }
    std::string bytes;
    for (int column = from; column < to; ++column) {
      char cell = found->second[static_cast<std::size_t>(column)];
      if (cell == '?') {
        return -1;
      }
      bytes += cell == '=' ? std::string("\xE2\x95\x90") : std::string(1, cell);
    }
    if (static_cast<int>(bytes.size()) > capacity) {
      return -1;
    }
    bytes.copy(out, bytes.size());
    return static_cast<int>(bytes.size());
  }

 private:
  std::map<int, std::string> rows_;
};

// Which of the terminal's moves the planner is given.
enum class Offered { All, OnlyAddressAndSteps, AddressWithArithmetic };

const std::string Blanks80(80, ' ');
const std::string Unknown80(80, '?');

struct Case {
  const char* name;
  const char* term;
  Offered offered;
  CursorPlace from;
  int toRow, toColumn;
  std::map<int, std::string> rows;  // what the planner may draw again
  std::string expected;
};

const Case Cases[] = {
    {"unknown place: absolute", "xterm-256color", Offered::All, {-1, 0}, 4, 9, {}, "\x1b[5;10H"},
    {"unknown place to the top left: home",
     "xterm-256color",
     Offered::All,
     {-1, 0},
     0,
     0,
     {},
     "\x1b[H"},
    {"already there", "xterm-256color", Offered::All, {4, 9}, 4, 9, {}, ""},
    {"one right", "xterm-256color", Offered::All, {4, 9}, 4, 10, {}, "\x1b[C"},
    {"one right over a cell drawn again",
     "xterm-256color",
     Offered::All,
     {4, 9},
     4,
     10,
     {{4, std::string(9, '?') + "x"}},
     "x"},
    {"one left", "xterm-256color", Offered::All, {4, 10}, 4, 9, {}, "\b"},
    {"three left in steps", "xterm-256color", Offered::All, {4, 5}, 4, 2, {}, "\b\b\b"},
    {"to the first column", "xterm-256color", Offered::All, {4, 50}, 4, 0, {}, "\r"},
    {"far left: column address", "xterm-256color", Offered::All, {4, 50}, 4, 5, {}, "\x1b[6G"},
    {"a few right: counted", "xterm-256color", Offered::All, {4, 10}, 4, 14, {}, "\x1b[4C"},
    {"a few right over short cells",
     "xterm-256color",
     Offered::All,
     {4, 10},
     4,
     13,
     {{4, std::string(10, '?') + "abc"}},
     "abc"},
    {"a few right over long cells",
     "xterm-256color",
     Offered::All,
     {4, 10},
     4,
     13,
     {{4, std::string(10, '?') + "==="}},
     "\x1b[3C"},
    {"one down: a line feed", "xterm-256color", Offered::All, {4, 30}, 5, 30, {}, "\n"},
    {"three down in line feeds", "xterm-256color", Offered::All, {4, 30}, 7, 30, {}, "\n\n\n"},
    {"five down: counted", "xterm-256color", Offered::All, {4, 30}, 9, 30, {}, "\x1b[5B"},
    {"one up: reverse index", "xterm-256color", Offered::All, {4, 30}, 3, 30, {}, "\x1bM"},
    {"the next row's start", "xterm-256color", Offered::All, {4, 30}, 5, 0, {}, "\r\n"},
    {"column address, then down", "xterm-256color", Offered::All, {4, 48}, 5, 30, {}, "\x1b[31G\n"},
    {"no tab over blanks: column address, then down",
     "xterm-256color",
     Offered::All,
     {11, 67},
     12,
     9,
     {{11, Unknown80}, {12, Blanks80}},
     "\x1b[10G\n"},
    {"cells of the row left drawn again before going down",
     "xterm-256color",
     Offered::All,
     {4, 10},
     5,
     12,
     {{4, std::string(10, '?') + "ab"}},
     "ab\n"},
    {"nor over what is not blank",
     "xterm-256color",
     Offered::All,
     {11, 67},
     12,
     9,
     {{11, Unknown80}, {12, "    x" + std::string(75, ' ')}},
     "\x1b[10G\n"},
    {"blanks from the first column: an address, not a tab",
     "xterm-256color",
     Offered::All,
     {4, 0},
     4,
     7,
     {{4, Blanks80}},
     "\x1b[8G"},
    {"five short cells: counted, not written again",
     "xterm-256color",
     Offered::All,
     {4, 10},
     4,
     15,
     {{4, std::string(10, '?') + "abcde"}},
     "\x1b[5C"},
    {"no column address: return and one right",
     "vt100",
     Offered::All,
     {4, 50},
     4,
     1,
     {},
     "\r\x1b[C"},
    {"no column address: counted left", "vt100", Offered::All, {4, 50}, 4, 20, {}, "\x1b[30D"},
    {"padding is no byte", "vt100", Offered::All, {-1, 0}, 2, 3, {}, "\x1b[3;4H"},
    {"steps only: two right",
     "xterm-256color",
     Offered::OnlyAddressAndSteps,
     {4, 10},
     4,
     12,
     {},
     "\x1b[C\x1b[C"},
    {"an address that adds by itself is expanded to be priced",
     "xterm-256color",
     Offered::AddressWithArithmetic,
     {-1, 0},
     4,
     9,
     {},
     "\x1b[5;10H"},
    {"steps only: four right cost more than absolute",
     "xterm-256color",
     Offered::OnlyAddressAndSteps,
     {4, 10},
     4,
     14,
     {},
     "\x1b[5;15H"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << " (" << c.term << ")"; }

class CursorMovesTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { ASSERT_TRUE(LoadCapsOf(GetParam().term, caps_)) << GetParam().term; }

  TermCaps caps_{};
};

TEST_P(CursorMovesTest, TakesTheFewestBytes) {
  const Case& c = GetParam();
  TermCaps caps = caps_;
  if (c.offered == Offered::OnlyAddressAndSteps) {
    caps.columnAddress = nullptr;
    caps.rowAddress = nullptr;
    caps.left = nullptr;
    caps.right = nullptr;
    caps.carriageReturn = nullptr;
  }
  if (c.offered == Offered::AddressWithArithmetic) {
    caps.address = "\x1b[%p1%{1}%+%d;%p2%{1}%+%dH";
  }
  CursorMoves moves(caps);
  RowCells cells(c.rows);
  console::Move move = moves.Plan(c.from, c.toRow, c.toColumn, cells);
  char out[console::MoveBytesMax];
  int length = moves.Write(move, cells, out);
  EXPECT_EQ(std::string(out, static_cast<std::size_t>(length)), c.expected);
  EXPECT_EQ(move.length, length) << "the plan's length is what it writes";
}

INSTANTIATE_TEST_SUITE_P(Moves, CursorMovesTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

}  // namespace
