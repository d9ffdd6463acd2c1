// The rows the writers mark, as the painter takes them: a box drawn over a full screen
// marks its three rows alone, and only they are looked at and sent.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/terminfo/painted_terminal.h"
#include "console/terminfo/program_screens.h"
#include "support/console_fixture.h"
#include "toolkit/video.h"

namespace {

std::string Repeated(const std::string& piece, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) {
    all += piece;
  }
  return all;
}

class ChangedRows : public ConsoleTest {
 protected:
  // What the console shows at its next wait, with the rows it marked.
  ShownScreen Shown() {
    terminal().Type("x");
    console::ReadKeyChar();
    return ShownScreen{terminal().shown, terminal().shownCursorColumn, terminal().shownCursorRow,
                       false, terminal().shownChanged};
  }
};

TEST_F(ChangedRows, ABoxMarksItsRowsAndOnlyTheyAreSent) {
  console::CurrentAttr = 0x17;
  console::ClearWindow();
  for (int row = 1; row <= console::ScreenRows; ++row) {
    PutText(1, row, 0x1E, ByteString("Zeile abcdefgh"));
  }
  HideCursor();
  const ShownScreen full = Shown();
  EXPECT_EQ(full.changed, console::AllRows) << "the first show has every row";

  DrawBox(35, 12, 12, 3, ByteString(""), false, 0x70, 0x70);
  const ShownScreen boxed = Shown();
  EXPECT_EQ(boxed.changed, console::RowMarks{0x7} << 11) << "rows 12 to 14 alone";

  PaintedTerminal terminal("xterm-256color", Encoding::Utf8);
  ASSERT_TRUE(terminal.Loaded());
  terminal.Paint(full);
  const std::string box = terminal.PaintMarked(boxed);
  EXPECT_EQ(terminal.Differences(terminal.Screen(), boxed), "");
  // To the corner, black on light grey, then each row of the frame: the top edge, the
  // sides a column move apart, the bottom edge, a line feed between them. No other row.
  const std::string edge = Repeated("\xe2\x94\x80", 10);
  EXPECT_EQ(box, "\x1b[12;35H\x1b[30;47m\xe2\x94\x8c" + edge + "\xe2\x94\x90\x1b[35G\n" +
                     "\xe2\x94\x82\x1b[46G\xe2\x94\x82\x1b[35G\n" + "\xe2\x94\x94" + edge +
                     "\xe2\x94\x98");

  // The same change unmarked is not looked for: nothing is sent.
  PaintedTerminal unmarked("xterm-256color", Encoding::Utf8);
  ASSERT_TRUE(unmarked.Loaded());
  unmarked.Paint(full);
  ShownScreen hidden = boxed;
  hidden.changed = 0;
  EXPECT_EQ(unmarked.PaintMarked(hidden), "");
}

}  // namespace
