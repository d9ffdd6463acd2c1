// The README and the manual page show the exit codes as the program's own table holds
// them (--help prints that table): a code added or reworded in one place fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/reports/exit_codes.h"
#include "support/temp_dir.h"

namespace {

// The table's rows, as the README's first two columns and the manual page write them.
std::vector<std::string> ExpectedRows() {
  std::vector<std::string> rows;
  for (const exit_code::Row& row : exit_code::Table) {
    rows.push_back("| " + std::string(exit_code::LabelOf(row).View()) + " | " +
                   std::string(row.meaning) + " |");
  }
  return rows;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    joined += line + "\n";
  }
  return joined;
}

// README's table adds a third column, the status line of each code.
TEST(ExitCodeDocs, ReadmeTableIsTheProgramsTable) {
  const std::vector<std::string> lines = FileLines(PELU_SOURCE_DIR "/README.md");
  auto heading = std::find(lines.begin(), lines.end(), "## Exit codes and the status line");
  ASSERT_NE(heading, lines.end());
  auto first = std::find_if(heading, lines.end(),
                            [](const std::string& line) { return line.rfind("|---", 0) == 0; });
  ASSERT_NE(first, lines.end());
  ++first;
  std::vector<std::string> codeColumns;
  for (auto line = first; line != lines.end() && line->rfind('|', 0) == 0; ++line) {
    const std::size_t second = line->find('|', 1);
    const std::size_t third = second == std::string::npos ? second : line->find('|', second + 1);
    ASSERT_NE(third, std::string::npos) << *line;
    codeColumns.push_back(line->substr(0, third + 1));
    EXPECT_NE(line->find('`', third), std::string::npos) << "no status line: " << *line;
  }
  EXPECT_EQ(Joined(codeColumns), Joined(ExpectedRows()));
}

TEST(ExitCodeDocs, ManualPageListIsTheProgramsTable) {
  const std::vector<std::string> lines = FileLines(PELU_SOURCE_DIR "/man/pelu-id.1");
  auto section = std::find(lines.begin(), lines.end(), ".Sh EXIT STATUS");
  ASSERT_NE(section, lines.end());
  std::vector<std::string> items;
  for (auto line = section + 1; line != lines.end() && line->rfind(".Sh", 0) != 0; ++line) {
    if (line->rfind(".It ", 0) == 0 && line + 1 != lines.end()) {
      // The text may go on over further lines, up to the next request.
      std::string text = *(line + 1);
      for (auto more = line + 2; more != lines.end() && more->rfind('.', 0) != 0; ++more) {
        text += " " + *more;
      }
      items.push_back("| " + line->substr(4) + " | " + text + " |");
    }
  }
  EXPECT_EQ(Joined(items), Joined(ExpectedRows()));
}

}  // namespace
