#include "toolkit/keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "app/form/id_form.h"
#include "support/byte_text.h"
#include "support/console_fixture.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_box.h"

namespace {

using KeyCodeTest = ConsoleTest;

TEST_F(KeyCodeTest, ACharacterIsItsByteAndAKeyWithoutOneTheBasePlusItsScanCode) {
  terminal().Type("a\x84\xFF\r");
  terminal().PressScanCode(72);  // cursor up, which no routine names
  terminal().PressScanCode(0x4E);
  EXPECT_EQ(ReadKeyCode(), 'a');
  EXPECT_EQ(ReadKeyCode(), 0x84);
  EXPECT_EQ(ReadKeyCode(), 0xFF);
  EXPECT_EQ(ReadKeyCode(), 13);
  EXPECT_EQ(ReadKeyCode(), ExtendedKeyBase + 72);
  EXPECT_EQ(ReadKeyCode(), ExtendedKeyBase + 0x4E) << "not the character N";
}

// The named keys as the PC keyboard delivers them, a control character or a scan code,
// and what the line editor does with each.
struct PcKeyCase {
  const char* name;
  std::function<void(FakeTerminal&)> keys;  // after them, Enter
  std::string edited;                       // from "ABC", the cursor behind it
};

std::ostream& operator<<(std::ostream& out, const PcKeyCase& c) { return out << c.name; }

constexpr std::uint8_t ScanHome = 71;
constexpr std::uint8_t ScanLeft = 75;
constexpr std::uint8_t ScanRight = 77;
constexpr std::uint8_t ScanEnd = 79;
constexpr std::uint8_t ScanInsert = 82;
constexpr std::uint8_t ScanDelete = 83;

class PcKeyInTheEditor : public ConsoleTest, public ::testing::WithParamInterface<PcKeyCase> {};

TEST_P(PcKeyInTheEditor, EditsAsItsNameSays) {
  GetParam().keys(terminal());
  terminal().Type("\r");
  EXPECT_EQ(AsString(EditLine("1. Zeile: ", "ABC", 32, 0x70, 20, 18, AllowedIdChars)),
            GetParam().edited);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PcKeyInTheEditor,
    ::testing::Values(PcKeyCase{"Backspace", [](FakeTerminal& t) { t.Type("\x08"); }, "AB"},
                      PcKeyCase{"Enter", [](FakeTerminal& t) { t.Type("\rX"); }, "ABC"},
                      PcKeyCase{"Left",
                                [](FakeTerminal& t) {
                                  t.PressScanCode(ScanLeft);
                                  t.Type("X");
                                },
                                "ABX"},
                      PcKeyCase{"Home",
                                [](FakeTerminal& t) {
                                  t.PressScanCode(ScanHome);
                                  t.Type("X");
                                },
                                "XBC"},
                      PcKeyCase{"Right",
                                [](FakeTerminal& t) {
                                  t.PressScanCode(ScanHome);
                                  t.PressScanCode(ScanRight);
                                  t.Type("X");
                                },
                                "AXC"},
                      PcKeyCase{"End",
                                [](FakeTerminal& t) {
                                  t.PressScanCode(ScanHome);
                                  t.PressScanCode(ScanEnd);
                                  t.Type("X");
                                },
                                "ABCX"},
                      PcKeyCase{"Insert",
                                [](FakeTerminal& t) {
                                  t.PressScanCode(ScanHome);
                                  t.PressScanCode(ScanInsert);
                                  t.Type("X");
                                },
                                "XABC"},
                      PcKeyCase{"Delete",
                                [](FakeTerminal& t) {
                                  t.PressScanCode(ScanHome);
                                  t.PressScanCode(ScanDelete);
                                },
                                "BC"}),
    [](const ::testing::TestParamInfo<PcKeyCase>& info) { return std::string(info.param.name); });

TEST_F(KeyCodeTest, TheBoxTakesTheCursorScanCodesAndTheEnterCharacter) {
  terminal().PressScanCode(ScanRight);
  terminal().Type("\r");
  EXPECT_EQ(MessageBox(IconStop, "", 1, "A|B|C"), 2);
  terminal().PressScanCode(ScanLeft);
  terminal().Type("\r");
  EXPECT_EQ(MessageBox(IconStop, "", 1, "A|B|C"), 3);
}

}  // namespace
