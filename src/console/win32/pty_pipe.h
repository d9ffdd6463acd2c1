#pragma once

#include <string_view>

// MSYS2's and Cygwin's terminals (mintty without ConPTY) give a program pipes named after
// their pty, and a console that nobody sees.
namespace console::win32 {

// The pipe's name, as GetFileInformationByHandleEx's FileNameInfo gives it, is one of
// such a pty: \msys-HEX-ptyN-... or \cygwin-HEX-ptyN-...
bool IsCygwinPtyPipe(std::u16string_view name);

}  // namespace console::win32
