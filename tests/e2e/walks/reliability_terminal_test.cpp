// The terminal misbehaving under the running program: shrunk and grown again, hung up,
// or in a locale that cannot show the PC glyphs.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "support/hex.h"
#include "support/id_lines.h"
#include "support/temp_dir.h"
#include "toolkit/message_box.h"

namespace {

using e2e::ArgumentsFor;
using e2e::GoTo;
using e2e::Key;
using e2e::Name;
using e2e::PtySession;
using e2e::Snapshot;
using e2e::WaitForConfirmation;
using e2e::WaitForEditor;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Wait = e2e::KeyWait;

struct Size {
  int rows, columns;
};

std::ostream& operator<<(std::ostream& out, const Size& s) {
  return out << s.columns << "x" << s.rows;
}

class ShrinkE2e : public E2eTest, public ::testing::WithParamInterface<std::tuple<Wait, Size>> {};

// Too small for the screen, then large enough again: a notice meanwhile, then exactly
// the screen as it was, and the keys act as before.
TEST_P(ShrinkE2e, ShrunkAndGrownAgainTheScreenComesBackCellForCell) {
  const auto& [wait, size] = GetParam();
  if (wait == Wait::OverwriteQuestion) {
    WriteFileBytes(WorkDir() / "pelu.ID", OldContent);
  }
  PtySession& s = Start(ArgumentsFor(wait));
  ASSERT_NO_FATAL_FAILURE(GoTo(s, wait));
  ASSERT_TRUE(s.WaitUntilIdle());
  if (wait == Wait::Line2) {
    s.Press(Key::Left);  // onto the X
    ASSERT_TRUE(s.WaitFor([&] { return s.CursorColumn() == 30; }, "the cursor on the X"));
  } else if (wait == Wait::OverwriteQuestion) {
    std::string chosen = Snapshot(s);
    s.Press(Key::Left);  // ABBRUCH
    ASSERT_TRUE(s.WaitFor([&] { return Snapshot(s) != chosen; }, "the other button"));
  }
  ASSERT_TRUE(s.WaitUntilIdle());
  const std::string before = Snapshot(s);
  s.Resize(size.rows, size.columns);
  ASSERT_TRUE(s.WaitForScreenText("vergroessern"));
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitFor([&] { return Snapshot(s) == before; }, "the screen as before"))
      << "before:\n"
      << before << "\nnow:\n"
      << Snapshot(s);
  EXPECT_TRUE(s.StaysQuiet());
  if (wait == Wait::Line2) {
    s.Type("y");  // on the X, moved onto with Left
    ASSERT_TRUE(s.WaitForText(30, 19, "Y "));
    s.Press(Key::Enter);
    s.Press(Key::Enter);
    s.Press(Key::Enter);
    ASSERT_TRUE(WaitForConfirmation(s));
    s.Press(Key::Enter);
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), Line("L1") + Line("Y") + Line("") + Line(""));
  } else if (wait == Wait::Confirmation) {
    ASSERT_NO_FATAL_FAILURE(e2e::WriteAndWaitForExit(s, false));
    EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), Line("L1") + Line("L2") + Line("L3") + Line("L4"));
  } else {
    s.Press(Key::Enter);  // ABBRUCH, chosen with Left
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), OldContent);
  }
  EXPECT_EQ(s.Exit().code, 0);
  EXPECT_FALSE(s.AltScreen());
}

INSTANTIATE_TEST_SUITE_P(
    WaitsAndSizes, ShrinkE2e,
    ::testing::Combine(::testing::Values(Wait::Line2, Wait::Confirmation, Wait::OverwriteQuestion),
                       ::testing::Values(Size{20, 60}, Size{25, 79}, Size{23, 80})),
    [](const ::testing::TestParamInfo<std::tuple<Wait, Size>>& info) {
      const Size size = std::get<1>(info.param);
      return std::string(Name(std::get<0>(info.param))) + "To" + std::to_string(size.columns) +
             "x" + std::to_string(size.rows);
    });

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// The one child of this test process, the program in its terminal.
pid_t OnlyChild() {
  std::ifstream children("/proc/self/task/" + std::to_string(gettid()) + "/children");
  pid_t pid = -1;
  children >> pid;
  return pid;
}

// User and system time of a running process, from /proc.
double CpuSecondsOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t after = text.rfind(')');
  if (after == std::string::npos) {
    return -1;
  }
  std::istringstream fields(text.substr(after + 2));
  std::string field;
  unsigned long long utime = 0;
  unsigned long long stime = 0;
  // From the state (field 3) on; utime and stime are fields 14 and 15.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) {
      utime = std::stoull(field);
    } else if (number == 15) {
      stime = std::stoull(field);
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class HangUpE2e : public E2eTest, public ::testing::WithParamInterface<std::tuple<Wait, bool>> {};

// The terminal closed at a key wait: the program ends soon, without burning the CPU on a
// dead terminal, and the file is as it was.
TEST_P(HangUpE2e, EndsSoonWithoutSpinningAndLeavesTheFile) {
  const auto& [wait, fileBefore] = GetParam();
  std::filesystem::path id = WorkDir() / "pelu.ID";
  if (fileBefore) {
    WriteFileBytes(id, OldContent);
  }
  double cpuBefore = ChildrenCpuSeconds();
  {
    PtySession s(Options(ArgumentsFor(wait)));
    ASSERT_NO_FATAL_FAILURE(GoTo(s, wait));
    pid_t child = OnlyChild();
    ASSERT_GT(child, 0);
    double cpuAtHangUp = CpuSecondsOf(child);
    ASSERT_GE(cpuAtHangUp, 0);
    Clock::time_point hungUp = Clock::now();
    s.HangUp();
    ASSERT_TRUE(s.WaitForExit(3s));
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - hungUp);
    EXPECT_LT(took.count(), 2000);
    EXPECT_TRUE(s.Exit().exited) << "signal " << s.Exit().signal;
    // The end of the input is a break; the hang-up signal may come first.
    EXPECT_TRUE(s.Exit().code == 255 || s.Exit().code == 128 + SIGHUP) << s.Exit().code;
    double cpuAfter = ChildrenCpuSeconds() - cpuBefore - cpuAtHangUp;
    EXPECT_LT(cpuAfter, 0.25) << "CPU seconds after the hang-up, in " << took.count() << " ms";
  }
  if (fileBefore) {
    EXPECT_EQ(FileBytes(id), OldContent);
    EXPECT_EQ(DirectoryEntries(WorkDir()), std::set<std::string>{"pelu.ID"});
  } else {
    EXPECT_TRUE(DirectoryEntries(WorkDir()).empty());
  }
}

std::string HangUpName(const ::testing::TestParamInfo<std::tuple<Wait, bool>>& info) {
  return std::string(Name(std::get<0>(info.param))) +
         (std::get<1>(info.param) ? "FileThere" : "NoFile");
}

INSTANTIATE_TEST_SUITE_P(EveryKeyWait, HangUpE2e,
                         ::testing::Combine(::testing::Values(Wait::ColorQuestion, Wait::Line1,
                                                              Wait::Line2, Wait::Line3, Wait::Line4,
                                                              Wait::Confirmation),
                                            ::testing::Bool()),
                         HangUpName);
// There is no overwrite question without a file.
INSTANTIATE_TEST_SUITE_P(OverwriteQuestion, HangUpE2e,
                         ::testing::Combine(::testing::Values(Wait::OverwriteQuestion),
                                            ::testing::Values(true)),
                         HangUpName);

// The installed locales of a single-byte Latin-1 code set, as `locale -a` names them.
std::vector<std::string> Latin1Locales() {
  std::vector<std::string> names;
  FILE* list = popen("locale -a 2>/dev/null", "r");
  if (list == nullptr) {
    return names;
  }
  char line[256];
  while (std::fgets(line, sizeof line, list) != nullptr) {
    std::string name(line);
    name.erase(name.find_last_not_of("\r\n") + 1);
    std::string lower = name;
    for (char& c : lower) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower.find("iso88591") != std::string::npos &&
        lower.find("iso885915") == std::string::npos) {
      names.push_back(name);
    }
  }
  pclose(list);
  return names;
}

struct LocaleCase {
  std::string locale;
  std::string typed;   // in the locale's own encoding
  std::string shown;   // the field afterwards, as the terminal sees it
  std::string stored;  // the line in the file
};

std::ostream& operator<<(std::ostream& out, const LocaleCase& c) { return out << c.locale; }

// The C locale, and every installed Latin-1 one.
std::vector<LocaleCase> LocaleCases() {
  std::vector<LocaleCase> cases = {{"C", "abc 1-2", "ABC 1-2", Line("ABC 1-2")}};
  for (const std::string& latin1 : Latin1Locales()) {
    // a-umlaut, o-umlaut, u-umlaut and sharp s in Latin-1; e-acute is not taken. The
    // harness's terminal reads bytes from 0xA0 on as ASCII with the top bit cleared:
    // the capitals come back as D V \ and the sharp s as _.
    cases.push_back({latin1, "\xE4\xF6\xFC\xDF\xE9x", "DV\\_X", Line("\x8E\x99\x9A\xE1X")});
  }
  return cases;
}

class NonUtf8LocaleE2e : public E2eTest, public ::testing::WithParamInterface<LocaleCase> {};

// Without UTF-8 the form still works: its texts, the box in line-drawing or ASCII pieces,
// typing, and the bytes stored; and the terminal is given back as it was.
TEST_P(NonUtf8LocaleE2e, ShowsTheFormAndStoresTheRightBytes) {
  const LocaleCase& c = GetParam();
  e2e::SessionOptions options = Options({"INSTALL"});
  options.locale = c.locale;
  PtySession& s = Start(options);
  ASSERT_TRUE(WaitForEditor(s, 1));
  EXPECT_EQ(s.Text(31, 6, 18), " ID-File Eingabe  ");
  EXPECT_EQ(s.RowText(15), std::string(9, ' ') + "Achten Sie bitte auf die EXAKTE Eingabe!");
  s.Type(c.typed);
  ASSERT_TRUE(s.WaitForText(30, 18, c.shown));
  if (c.locale != "C") {
    for (char latin1 : std::string("\xC4\xD6\xDC\xDF")) {
      EXPECT_NE(s.Output().find(latin1), std::string::npos)
          << "Latin-1 byte " << Hex(static_cast<unsigned char>(latin1)) << " sent";
    }
  }
  for (int line = 1; line <= 4; ++line) {
    s.Press(Key::Enter);
  }
  ASSERT_TRUE(WaitForConfirmation(s));
  ASSERT_TRUE(s.WaitUntilIdle());
  const ScreenArea& panel = MessagePanel;
  for (e2e::FramePiece p : {e2e::FramePiece{panel.left, panel.top, U'\u250C', U'+'},
                            {40, panel.top, U'\u2500', U'-'},
                            {panel.right, panel.top, U'\u2510', U'+'},
                            {panel.left, 12, U'\u2502', U'|'},
                            {panel.left, panel.bottom, U'\u2514', U'+'},
                            {panel.right, panel.bottom, U'\u2518', U'+'}}) {
    EXPECT_TRUE(e2e::ShowsFramePiece(s, p));
  }
  EXPECT_TRUE(s.ScreenContains("STOP")) << s.Dump();
  EXPECT_EQ(s.Output().find("\xE2\x95"), std::string::npos) << "UTF-8 box pieces sent";
  ASSERT_NO_FATAL_FAILURE(e2e::WriteAndWaitForExit(s, false));
  EXPECT_TRUE(s.Exit().exited);
  EXPECT_EQ(s.Exit().code, 0);
  EXPECT_EQ(FileBytes(WorkDir() / "pelu.ID"), c.stored + Line("") + Line("") + Line(""));
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_TRUE(e2e::SameModes(s.InitialModes(), s.Modes()));
}

INSTANTIATE_TEST_SUITE_P(CAndLatin1, NonUtf8LocaleE2e, ::testing::ValuesIn(LocaleCases()),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) {
                           std::string name = info.param.locale;
                           for (char& ch : name) {
                             ch = std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '_';
                           }
                           return name;
                         });

}  // namespace
