#include "toolkit/keys.h"

#include <gtest/gtest.h>

#include "support/console_fixture.h"

namespace {

using ReadKeyCodeTest = ConsoleTest;

TEST_F(ReadKeyCodeTest, CharactersAreTheirBytesAndOtherKeysTheBasePlusScanCode) {
  const KeyCode keys[] = {KeyDelete, 'a',    KeyEnter,  KeyBackspace, KeyHome, KeyLeft,
                          KeyRight,  KeyEnd, KeyInsert, 0x84,         1072,    0xFF};
  for (KeyCode key : keys) {
    terminal().Press(key);
  }
  for (KeyCode key : keys) {
    EXPECT_EQ(ReadKeyCode(), key);
  }
  EXPECT_EQ(KeyDelete, 1083);
  EXPECT_EQ(KeyHome, 1071);
  EXPECT_EQ(KeyEnd, 1079);
  EXPECT_EQ(KeyInsert, 1082);
}

}  // namespace
