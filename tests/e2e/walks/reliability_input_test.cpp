// Random bytes from the terminal at every key wait: the program takes what it may, draws
// only into its own cells, and ends only when it is told to.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/input_noise.h"
#include "support/temp_dir.h"

namespace {

using e2e::Key;
using e2e::Noise;
using e2e::OldContent;
using e2e::PtySession;
using e2e::Snapshot;
using namespace std::chrono_literals;

enum class Wait { ColorQuestion, Editor, Confirmation, OverwriteQuestion, Ended, Unknown };

struct Where {
  Wait wait;
  int line;  // the editor's line, 1 to 4
};

Where Locate(PtySession& s) {
  if (!s.AltScreen()) {
    static_cast<void>(s.WaitForExit());  // the terminal given back: the end is near
  }
  if (!s.Running()) {
    return {Wait::Ended, 0};
  }
  if (s.Text(13, 10, 9) == "Sehen Sie") {
    return {Wait::ColorQuestion, 0};
  }
  if (s.Text(29, 10, 24) == "   Stimmt diese Eingabe?") {
    return {Wait::Confirmation, 0};
  }
  if (s.Text(29, 11, 27) ==
      "\xC3\x9C"
      "berschreiben oder Abbruch?") {
    return {Wait::OverwriteQuestion, 0};
  }
  if (s.CursorVisible() && s.CursorRow() >= 18 && s.CursorRow() <= 21) {
    return {Wait::Editor, s.CursorRow() - 17};
  }
  return {Wait::Unknown, 0};
}

// In pieces cut at random places, reading the output in between, so that neither side of
// the terminal fills up while the other waits. A terminal string (OSC, DCS ...) that the
// noise leaves open takes every key that follows within the sequence gap as its own; the
// BEL at the end closes it, and is itself no key that the program takes.
void Send(PtySession& s, const std::string& bytes, Noise& noise) {
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t piece = 1 + noise.Below(64);
    s.Type(std::string_view(bytes).substr(at, piece));
    at += piece;
    s.ReadFor(2ms);
  }
  s.Type("\a");
}

struct Scheme {
  int titleFg, titleBg;
};

// The form as it must stand, outside the four field rows.
struct ExpectedForm {
  std::vector<std::string> rows = std::vector<std::string>(26, std::string(80, ' '));
  std::vector<std::vector<std::pair<int, int>>> colours =
      std::vector<std::vector<std::pair<int, int>>>(26,
                                                    std::vector<std::pair<int, int>>(81, {7, 0}));
  explicit ExpectedForm(Scheme scheme) {
    Put(31, 5, std::string(18, ' '), scheme.titleFg, scheme.titleBg);
    Put(31, 6, " ID-File Eingabe  ", scheme.titleFg, scheme.titleBg);
    Put(31, 7, std::string(18, ' '), scheme.titleFg, scheme.titleBg);
    Put(10, 12, "Bitte  geben Sie hier den Text ein, den Sie auf Ihrem Blatt", 7, 0);
    Put(10, 13, "mit der Lizenznummer finden.", 7, 0);
    Put(10, 15, "Achten Sie bitte auf die EXAKTE Eingabe!", 7, 0);
  }
  void Put(int x, int y, const std::string& text, int fg, int bg) {
    rows[y].replace(x - 1, text.size(), text);
    for (std::size_t i = 0; i < text.size(); ++i) {
      colours[y][x + i] = {fg, bg};
    }
  }
};

bool InPanel(int x, int y) { return x >= 19 && x <= 62 && y >= 7 && y <= 17; }

// The cells of the form that no key may change, and the fields holding only what a line
// may hold. A box, where one is open, covers its panel.
void ExpectFormAround(PtySession& s, bool boxOpen, int editedLines) {
  e2e::CellView title = s.Cell(32, 6);
  bool colour = title.fg == 11 && title.bg == 1;
  ExpectedForm form(colour ? Scheme{11, 1} : Scheme{0, 7});
  int wrong = 0;
  auto report = [&](int x, int y, const std::string& what) {
    if (++wrong <= 5) {
      ADD_FAILURE() << what << " at (" << x << ", " << y << ")\n" << s.Dump() << s.ColorDump();
    }
  };
  for (int y = 1; y <= 25; ++y) {
    bool field = y >= 18 && y <= 21;
    for (int x = 1; x <= 80; ++x) {
      if (boxOpen && InPanel(x, y)) {
        continue;
      }
      e2e::CellView cell = s.Cell(x, y);
      if (field && x >= 20 && x <= 61) {
        continue;  // below
      }
      std::string expected = form.rows[y].substr(x - 1, 1);
      if (e2e::Utf8(cell.ch) != expected) {
        report(x, y, "character " + e2e::Utf8(cell.ch) + " instead of '" + expected + "'");
      } else if (cell.fg != form.colours[y][x].first || cell.bg != form.colours[y][x].second ||
                 cell.reverse) {
        report(x, y, "colour changed");
      }
    }
  }
  for (int line = 1; line <= 4; ++line) {
    int y = 17 + line;
    EXPECT_EQ(s.Text(20, y, 10), std::to_string(line) + ". Zeile: ") << s.Dump();
    for (int x = 30; x <= 61; ++x) {
      char32_t ch = s.Cell(x, y).ch;
      std::optional<std::uint8_t> b = console::Cp437FromUnicode(ch);
      if (!b || !e2e::AllowedIdByte(*b)) {
        report(x, y, "a character a line cannot hold: " + e2e::Utf8(ch));
      }
      if (line > editedLines && ch != U' ') {
        report(x, y, "text in a line not yet edited");
      }
    }
  }
}

// What the fields show, as the bytes the file must hold.
std::string FieldBytes(const PtySession& s) {
  std::string bytes;
  for (int line = 1; line <= 4; ++line) {
    for (int x = 30; x <= 61; ++x) {
      bytes += static_cast<char>(console::Cp437FromUnicode(s.Cell(x, 17 + line).ch).value_or('?'));
    }
    bytes += "\r\n";
  }
  return bytes;
}

class RandomInputE2e : public E2eTest, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(RandomInputE2e, NoCrashNoStrayCellAndOnlyAWellFormedFile) {
  const std::uint64_t seed = GetParam();
  SCOPED_TRACE(e2e::SeedTrace(seed));
  Noise noise(seed);
  const bool previous = noise.Below(2) == 0;
  const std::filesystem::path id = WorkDir() / "pelu.ID";
  if (previous) {
    WriteFileBytes(id, OldContent);
  }
  PtySession& s = Start();  // no INSTALL: the colour question comes first
  ASSERT_TRUE(s.WaitFor(
      [&] {
        return Locate(s).wait == Wait::ColorQuestion && s.Cell(56, 14).ch != U' ' &&
               s.CursorColumn() == 66;
      },
      "the colour question"));
  const std::string question = Snapshot(s);

  std::string shownLines;  // the fields at the last confirmation
  bool mayEnd = false;     // the last key sent could end the program
  int confirmations = 0;   // after the first, only Enter is sent
  for (int step = 0; step < 40; ++step) {
    ASSERT_TRUE(s.WaitUntilIdle(10s));
    Where where = Locate(s);
    SCOPED_TRACE("step " + std::to_string(step));
    bool fuzz = confirmations == 0;
    switch (where.wait) {
      case Wait::Ended:
        ASSERT_TRUE(mayEnd) << "ended by itself: " << s.Exit().code << " / signal "
                            << s.Exit().signal << "\n"
                            << s.Dump();
        step = 40;
        break;
      case Wait::Unknown:
        FAIL() << "no key wait recognised\n" << s.Dump();
      case Wait::ColorQuestion:
        // Nothing but J or N does anything here.
        EXPECT_EQ(Snapshot(s), question) << "the question changed";
        if (step < 3) {
          Send(s, noise.Chunk(), noise);
        } else {
          s.Type(noise.Below(2) == 0 ? "j" : "n");
        }
        break;
      case Wait::Editor:
        ExpectFormAround(s, false, confirmations > 0 ? 4 : where.line);
        EXPECT_GE(s.CursorColumn(), 30);
        EXPECT_LE(s.CursorColumn(), 61);
        if (fuzz) {
          Send(s, noise.Chunk(), noise);
          ASSERT_TRUE(s.WaitUntilIdle(10s));
          ExpectFormAround(s, false, where.line);
        }
        s.Press(Key::Enter);
        if (where.line == 4 && fuzz) {
          Send(s, noise.Chunk(), noise);  // while the box is being drawn
        }
        mayEnd = false;
        break;
      case Wait::Confirmation:
      case Wait::OverwriteQuestion:
        ExpectFormAround(s, true, 4);
        EXPECT_FALSE(s.CursorVisible());
        if (where.wait == Wait::Confirmation) {
          shownLines = FieldBytes(s);
        }
        fuzz = where.wait == Wait::OverwriteQuestion || confirmations == 0;
        if (fuzz) {
          Send(s, noise.Chunk(), noise);
          ASSERT_TRUE(s.WaitUntilIdle(10s));
          ASSERT_EQ(Locate(s).wait, where.wait) << "no Enter was sent\n" << s.Dump();
          ExpectFormAround(s, true, 4);
        }
        // JA or NEIN, Schreiben or ABBRUCH: whatever the keys chose; after NEIN the
        // lines are passed with Enter and the box comes back with JA chosen.
        s.Press(Key::Enter);
        mayEnd = true;
        if (where.wait == Wait::Confirmation) {
          ++confirmations;
        }
        break;
    }
  }
  ASSERT_TRUE(s.WaitForExit(5s));
  EXPECT_TRUE(s.Exit().exited) << "signal " << s.Exit().signal;
  EXPECT_EQ(s.Exit().code, 0);
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_TRUE(e2e::SameModes(s.InitialModes(), s.Modes()));
  std::string stored = FileBytes(id);
  if (!previous || stored != OldContent) {  // else ABBRUCH was chosen
    EXPECT_TRUE(e2e::WellFormedIdFile(stored));
    EXPECT_EQ(stored, shownLines) << "the file holds what the form showed";
  }
  EXPECT_EQ(DirectoryEntries(WorkDir()), std::set<std::string>{"pelu.ID"});
}

// 66 once confirmed a box by noise: a stray byte that left a pending ESC to complete
// keypad Enter.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomInputE2e,
                         ::testing::ValuesIn(e2e::TestSeeds({1, 2, 3, 4, 5, 6, 66})),
                         e2e::SeedName);

using InvalidInputE2e = E2eTest;

// A byte that starts no character is dropped alone; what was typed with it still counts,
// the Enter at the end among it.
TEST_F(InvalidInputE2e, AnInvalidByteTakesNoKeyTypedWithIt) {
  struct Case {
    const char* what;
    const char* bytes;
  };
  for (Case c : {Case{"lone 0xFF", "\xFF"}, Case{"continuation byte", "\x80"},
                 Case{"start without its end", "\xC3"}, Case{"three bytes cut", "\xE2\x94"},
                 Case{"overlong slash", "\xC0\xAF"}, Case{"surrogate", "\xED\xA0\x80"},
                 Case{"beyond U+10FFFF", "\xF4\x90\x80\x80"}}) {
    SCOPED_TRACE(c.what);
    PtySession& s = Start({"INSTALL"});
    ASSERT_TRUE(s.WaitFor(
        [&] {
          return s.Text(20, 21, 9) == "4. Zeile:" && s.CursorColumn() == 30 &&
                 s.CursorRow() == 18 && s.CursorVisible();
        },
        "the editor of line 1"));
    s.Type(std::string("ab") + c.bytes + "cd\r");  // one burst, as a paste comes
    EXPECT_TRUE(s.WaitFor(
        [&] {
          return s.Text(30, 18, 5) == "ABCD " && s.CursorColumn() == 30 && s.CursorRow() == 19;
        },
        "ABCD in line 1 and the editor of line 2"));
  }
}

}  // namespace
