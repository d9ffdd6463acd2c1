// What the Windows console backend decides before it touches the console: whether the
// terminal is a hidden MSYS or Cygwin one, and which input mode goes back at the end.
#include <gtest/gtest.h>

#include <string_view>

#include "console/win32/console_modes.h"
#include "console/win32/pty_pipe.h"

namespace {

namespace modes = console::win32::console_modes;
using console::win32::IsCygwinPtyPipe;

TEST(Win32ConsoleHandles, OnlyAnMsysOrCygwinPtyPipeIsTakenForOne) {
  struct Case {
    std::u16string_view name;
    bool pty;
  };
  const Case cases[] = {
      {u"\\msys-dd50a72ab4668b33-pty0-to-master", true},
      {u"\\msys-1888ae32e00d56aa-pty12-from-master", true},
      {u"\\cygwin-e022582115c10879-pty3-from-master", true},
      {u"\\msys-dd50a72ab4668b33-pipe-0x1F", false},  // a pipe of a plain redirection
      {u"\\msys--pty0-to-master", false},
      {u"\\msys-dd50a72ab4668b33", false},
      {u"\\cygwin", false},
      {u"\\Device\\NamedPipe\\msys-dd50a72ab4668b33-pty0", false},
      {u"\\Winsock2\\CatalogChangeListener-1a8-0", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCygwinPtyPipe(c.name), c.pty) << std::string(c.name.begin(), c.name.end());
  }
}

// The mode given back carries the extended flag, so that QuickEdit and Insert are set
// as the user had them, on or off, and not left as the program's mode had them.
TEST(Win32ConsoleHandles, TheUsersInputModeComesBackWithItsQuickEditAndInsertBits) {
  struct Case {
    std::uint32_t saved;
    std::uint32_t givenBack;
  };
  const Case cases[] = {
      {0x01F7, 0x01F7},  // conhost's default: processed, line, echo, insert, QuickEdit
      {0x0027, 0x00A7},  // QuickEdit off, Insert on
      {0x0047, 0x00C7},  // QuickEdit on, Insert off
      {0x0007, 0x0087},  // both off
      {0x0000, 0x0080},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(modes::GivenBackInput(c.saved), c.givenBack) << std::hex << c.saved;
  }
  EXPECT_EQ(modes::TakenInput & modes::QuickEditMode, 0U) << "no selection stops the output";
  EXPECT_NE(modes::TakenInput & modes::ExtendedFlags, 0U) << "else QuickEdit stays as it was";
}

}  // namespace
