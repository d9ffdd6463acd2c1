#include "console/win32/console_modes.h"

namespace console::win32::console_modes {

std::uint32_t GivenBackInput(std::uint32_t saved) { return saved | ExtendedFlags; }

}  // namespace console::win32::console_modes
