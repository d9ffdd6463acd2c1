#include "console/win32/control_kinds.h"

namespace console::win32::control_kinds {

int SignalOf(std::uint32_t controlType) {
  switch (controlType) {
    case CtrlC:
    case CtrlBreak:
      return BreakSignal;
    case Close:
    case Logoff:
    case Shutdown:
      return HangupSignal;
    default:
      return 0;
  }
}

}  // namespace console::win32::control_kinds
