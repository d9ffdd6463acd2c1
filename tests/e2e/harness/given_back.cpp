#include "e2e/harness/given_back.h"

namespace e2e {

::testing::AssertionResult GivenBack(const PtySession& s) {
  if (s.AltScreen()) {
    return ::testing::AssertionFailure() << "still on the alternate screen\n" << s.Dump();
  }
  if (!s.CursorVisible()) {
    return ::testing::AssertionFailure() << "the cursor is still hidden\n" << s.Dump();
  }
  return SameModes(s.InitialModes(), s.Modes());
}

::testing::AssertionResult Taken(const PtySession& s) {
  termios modes = s.Modes();
  if ((modes.c_lflag & (ECHO | ICANON | ISIG)) != 0) {
    return ::testing::AssertionFailure()
           << "the terminal is cooked: lflag " << std::hex << modes.c_lflag;
  }
  return ::testing::AssertionSuccess();
}

namespace {

bool Plain(const CellView& cell) {
  return cell.fg == DefaultColor && cell.bg == DefaultColor && !cell.reverse && !cell.bold;
}

}  // namespace

::testing::AssertionResult PlainRow(const PtySession& s, int row, const std::string& text) {
  if (s.RowText(row) != text) {
    return ::testing::AssertionFailure()
           << "row " << row << " is \"" << s.RowText(row) << "\", not \"" << text << "\"\n"
           << s.Dump();
  }
  for (int column = 1; column <= s.Columns(); ++column) {
    if (!Plain(s.Cell(column, row))) {
      return ::testing::AssertionFailure()
             << "(" << column << ", " << row << ") has a colour or an attribute\n"
             << s.ColorDump();
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult BlankFrom(const PtySession& s, int row) {
  for (int y = row; y <= s.Rows(); ++y) {
    ::testing::AssertionResult blank = PlainRow(s, y, "");
    if (!blank) {
      return blank;
    }
  }
  return ::testing::AssertionSuccess();
}

std::set<std::string> IdFiles(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.find("pelu") != std::string::npos) {
      names.insert(name);
    }
  }
  return names;
}

}  // namespace e2e
