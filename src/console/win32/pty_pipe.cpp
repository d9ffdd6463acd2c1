#include "console/win32/pty_pipe.h"

namespace console::win32 {

bool IsCygwinPtyPipe(std::u16string_view name) {
  for (const std::u16string_view prefix :
       {std::u16string_view(u"\\msys-"), std::u16string_view(u"\\cygwin-")}) {
    if (name.substr(0, prefix.size()) != prefix) {
      continue;
    }
    // The installation's key between the prefix and the pty: hex digits.
    const std::u16string_view rest = name.substr(prefix.size());
    const std::size_t dash = rest.find(u'-');
    return dash != 0 && dash != std::u16string_view::npos && rest.substr(dash, 4) == u"-pty";
  }
  return false;
}

}  // namespace console::win32
