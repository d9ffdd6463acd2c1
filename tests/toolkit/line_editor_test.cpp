#include "toolkit/line_editor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "app/form/id_form.h"
#include "console/console.h"
#include "support/byte_text.h"
#include "support/console_fixture.h"
#include "support/screen_pattern.h"
#include "toolkit/keys.h"

namespace {

constexpr KeyCode KeyUp = ExtendedKeyBase + 72;
constexpr KeyCode KeyPageUp = ExtendedKeyBase + 73;
constexpr KeyCode KeyPageDown = ExtendedKeyBase + 81;
constexpr KeyCode KeyF1 = ExtendedKeyBase + 59;
constexpr KeyCode KeyTab = 9;

const std::string Prompt = "1. Zeile: ";
constexpr int FieldX = 20;
constexpr int FieldY = 18;
constexpr Attr FieldAttr = 0x70;
constexpr int PromptLength = 10;

std::vector<KeyCode> Keys(std::string_view chars) {
  std::vector<KeyCode> keys;
  for (char c : chars) {
    keys.push_back(static_cast<std::uint8_t>(c));
  }
  return keys;
}

std::vector<KeyCode> operator+(std::vector<KeyCode> left, const std::vector<KeyCode>& right) {
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

const std::string Letters32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
const std::string Letters40 = Letters32 + "6789!#$%";

class LineEditor : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    FillPattern();
    before_ = ScreenBuffer;
  }

  void Script(const std::vector<KeyCode>& keys) {
    for (KeyCode key : keys) {
      terminal().Press(key);
    }
  }

  ByteString Edit(const std::string& initial, std::int16_t maxLength) {
    return EditLine(ByteString(Prompt), ByteString(initial), maxLength, FieldAttr, FieldX, FieldY,
                    AllowedIdChars);
  }

  // Runs the editor on the keys and stops it where it waits for the next one.
  void EditUntilWaiting(const std::string& initial, std::int16_t maxLength,
                        const std::vector<KeyCode>& keys) {
    Script(keys);
    EXPECT_THROW(Edit(initial, maxLength), FakeTerminal::ScriptEnded);
  }

  // The cursor's text index as the terminal last showed it.
  int ShownCursorIndex() {
    EXPECT_EQ(terminal().shownCursorRow, FieldY);
    return terminal().shownCursorColumn - FieldX - PromptLength + 1;
  }

  std::string ShownField(int maxLength) {
    std::string field;
    for (int i = 0; i < maxLength; ++i) {
      field.push_back(
          static_cast<char>(terminal()
                                .shown[static_cast<std::size_t>(
                                    console::CellIndex(FieldX + PromptLength, FieldY) + i)]
                                .ch));
    }
    return field;
  }

  // Everything but prompt and field is as before the call.
  void ExpectOnlyTheFieldWritten(int maxLength, const console::Screen& screen) {
    console::Screen expected = before_;
    const int first = console::CellIndex(FieldX, FieldY);
    for (int i = 0; i < PromptLength + maxLength; ++i) {
      expected[static_cast<std::size_t>(first + i)] = screen[static_cast<std::size_t>(first + i)];
    }
    EXPECT_EQ(DifferingCells(expected, screen), "");
  }

  console::Screen before_{};
};

struct EditCase {
  const char* name;
  std::string initial;
  std::int16_t maxLength;
  std::vector<KeyCode> keys;
  std::string text;  // the result, also what the field shows before its blanks
  int cursor;        // text index under the cursor before Enter
};

std::ostream& operator<<(std::ostream& out, const EditCase& c) { return out << c.name; }

std::vector<EditCase> EditCases() {
  return {
      {"empty start", "", 32, {}, "", 1},
      {"short start", "HELLO", 32, {}, "HELLO", 6},
      {"full start on the last character", Letters32, 32, {}, Letters32, 32},
      {"longer initial cut to the field", Letters40, 32, {}, Letters32, 32},
      {"typing appends", "", 32, Keys("ABC"), "ABC", 4},
      {"overwrite is the start mode", "HELLO", 32, {KeyHome, 'J'}, "JELLO", 2},
      {"insert before the cursor", "HELLO", 32, {KeyInsert, KeyHome, 'X'}, "XHELLO", 2},
      {"insert in the middle", "HELLO", 32, {KeyHome, KeyRight, KeyInsert, 'X'}, "HXELLO", 3},
      {"insert twice is overwrite", "HELLO", 32, {KeyHome, KeyInsert, KeyInsert, 'X'}, "XELLO", 2},
      {"insert appends behind the text", "AB", 32, {KeyInsert, 'C'}, "ABC", 4},
      {"insert at full length dropped",
       Letters32,
       32,
       {KeyInsert, KeyHome, 'Z', 'Y'},
       Letters32,
       1},
      {"overwrite on the last cell stays there", Letters32, 32, Keys("YZ"),
       Letters32.substr(0, 31) + "Z", 32},
      {"filling a short field", "", 5, Keys("ABCDEF"), "ABCDF", 5},
      {"end on a full text", Letters32, 32, {KeyHome, KeyEnd}, Letters32, 32},
      {"end behind a short text", "HELLO", 32, {KeyHome, KeyEnd}, "HELLO", 6},
      {"right on a full text stays", Letters32, 32, {KeyRight}, Letters32, 32},
      {"right behind the text does nothing", "HELLO", 32, {KeyRight}, "HELLO", 6},
      {"right on the last character goes behind", "HELLO", 32, {KeyLeft, KeyRight}, "HELLO", 6},
      {"left at the first cell does nothing", "HELLO", 32, {KeyHome, KeyLeft}, "HELLO", 1},
      {"left twice", "HELLO", 32, {KeyLeft, KeyLeft}, "HELLO", 4},
      {"backspace at the first cell does nothing",
       "HELLO",
       32,
       {KeyHome, KeyBackspace},
       "HELLO",
       1},
      {"backspace behind the text", "ABC", 32, {KeyBackspace}, "AB", 3},
      {"backspace in the middle", "HELLO", 32, {KeyLeft, KeyBackspace}, "HELO", 4},
      {"backspace on a full text",
       Letters32,
       32,
       {KeyBackspace},
       Letters32.substr(0, 30) + "5",
       31},
      {"delete behind the text does nothing", "HELLO", 32, {KeyDelete}, "HELLO", 6},
      {"delete at the cursor", "HELLO", 32, {KeyHome, KeyDelete}, "ELLO", 1},
      {"delete the last of a full text", Letters32, 32, {KeyDelete}, Letters32.substr(0, 31), 32},
      {"lower case raised", "", 32, Keys("ab\x84\x94\x81"), "AB\x8E\x99\x9A", 6},
      {"sharp s kept", "", 32, Keys("\xE1"), "\xE1", 2},
      {"accented and control characters dropped",
       "",
       32,
       {0x82, KeyTab, 0x86, 27, 0x7F, 0xA0, 'x'},
       "X",
       2},
      {"other extended keys ignored",
       "HELLO",
       32,
       {KeyUp, KeyPageUp, KeyPageDown, KeyF1, 'A'},
       "HELLOA",
       7},
      {"initial text not filtered", "abc\x82", 32, {}, "abc\x82", 5},
  };
}

class LineEditorKeys : public LineEditor, public ::testing::WithParamInterface<EditCase> {};

TEST_P(LineEditorKeys, EditTheTextAndMoveTheCursor) {
  const EditCase& c = GetParam();
  EditUntilWaiting(c.initial, c.maxLength, c.keys);
  EXPECT_EQ(ShownCursorIndex(), c.cursor);
  std::string field =
      c.text + std::string(static_cast<std::size_t>(c.maxLength) - c.text.size(), ' ');
  EXPECT_EQ(ShownField(c.maxLength), field);
  ExpectOnlyTheFieldWritten(c.maxLength, terminal().shown);

  console::Start(terminal());
  FillPattern();
  Script(c.keys + std::vector<KeyCode>{KeyEnter});
  EXPECT_EQ(AsString(Edit(c.initial, c.maxLength)), c.text);
}

// "full start on the last character" becomes FullStartOnTheLastCharacter.
std::string TestName(const ::testing::TestParamInfo<EditCase>& info) {
  std::string name;
  bool upper = true;
  for (const char* c = info.param.name; *c != 0; ++c) {
    if (*c == ' ') {
      upper = true;
    } else {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
      upper = false;
    }
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LineEditorKeys, ::testing::ValuesIn(EditCases()), TestName);

TEST_F(LineEditor, DrawsPromptAndFieldInTheFieldAttribute) {
  console::CurrentAttr = 0x1E;
  EditUntilWaiting("AB", 32, {});
  EXPECT_EQ(Chars(FieldX, FieldY, 42), Prompt + "AB" + std::string(30, ' '));
  EXPECT_EQ(Attrs(FieldX, FieldY, 42), std::string(42, static_cast<char>(FieldAttr)));
  EXPECT_EQ(CellAt(FieldX + 42, FieldY), before_[console::CellIndex(FieldX + 42, FieldY)])
      << "the spare column is not written";
  ExpectOnlyTheFieldWritten(32, ScreenBuffer);
}

TEST_F(LineEditor, AFullFieldNeverScrollsOrBlanksItsRow) {
  Script(Keys(Letters32) + Keys("ZZ") + std::vector<KeyCode>{KeyHome, KeyInsert, 'Q', KeyEnter});
  EXPECT_EQ(AsString(Edit("", 32)), Letters32.substr(0, 31) + "Z");
  EXPECT_EQ(Chars(FieldX, FieldY, 42), Prompt + Letters32.substr(0, 31) + "Z");
  EXPECT_EQ(CellAt(FieldX + 42, FieldY), before_[console::CellIndex(FieldX + 42, FieldY)]);
  ExpectOnlyTheFieldWritten(32, ScreenBuffer);
}

TEST_F(LineEditor, ABackspaceLeavesABlankWhereTheLastCharacterStood) {
  EditUntilWaiting("ABC", 32, {KeyBackspace});
  EXPECT_EQ(Chars(FieldX + PromptLength, FieldY, 3), "AB ");
  EXPECT_EQ(Attrs(FieldX + PromptLength + 2, FieldY, 1),
            std::string(1, static_cast<char>(FieldAttr)));
  console::Start(terminal());
  FillPattern();
  EditUntilWaiting("HELLO", 32, {KeyHome, KeyDelete, KeyDelete});
  EXPECT_EQ(Chars(FieldX + PromptLength, FieldY, 6), "LLO   ");
}

TEST_F(LineEditor, StartsInOverwriteModeOnEveryCall) {
  Script({KeyInsert, KeyEnter, KeyHome, 'X', KeyEnter});
  EXPECT_EQ(AsString(Edit("HELLO", 32)), "HELLO");
  EXPECT_EQ(AsString(Edit("HELLO", 32)), "XELLO");
}

TEST_F(LineEditor, GivesTheCallerBackItsWindowAndAttributeWithTheCursorHidden) {
  console::SetWindow(5, 3, 70, 22);
  console::MoveCursor(7, 4);
  console::CurrentAttr = 0x1E;
  Script(Keys("ok") + std::vector<KeyCode>{KeyEnter});
  EXPECT_EQ(AsString(Edit("", 32)), "OK");
  EXPECT_EQ(console::CurrentWindow(), (console::Window{4, 2, 69, 21}));
  EXPECT_EQ(console::CurrentAttr, 0x1E);
  EXPECT_EQ(console::CursorColumn(), 2 - 4) << "hidden at absolute column 2";
  EXPECT_EQ(console::CursorRow(), 27 - 2) << "hidden at absolute row 27";
  terminal().Type("x");
  console::ReadKeyChar();
  EXPECT_EQ(terminal().shownCursorRow, 27);
}

TEST_F(LineEditor, WorksInAFieldAtTheRightEdgeAndOnTheLastRow) {
  Script(Keys("ABCDE") + std::vector<KeyCode>{KeyEnter});
  ByteString text = EditLine("P:", "", 5, 0x1F, 73, 25, AllowedIdChars);
  EXPECT_EQ(AsString(text), "ABCDE");
  EXPECT_EQ(Chars(73, 25, 7), "P:ABCDE");
  EXPECT_EQ(CellAt(80, 25), before_[console::CellIndex(80, 25)]);
  EXPECT_EQ(CellAt(72, 25), before_[console::CellIndex(72, 25)]);
  EXPECT_EQ(CellAt(73, 24), before_[console::CellIndex(73, 24)]) << "no scroll";
}

}  // namespace
