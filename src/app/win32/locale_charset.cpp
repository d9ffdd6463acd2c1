#include "app/locale_charset.h"

#include <windows.h>

namespace locale_charset {

// Standard error may be a log that no console decodes: UTF-8 only where the console says
// so.
bool TakesUtf8() { return GetConsoleOutputCP() == CP_UTF8; }

}  // namespace locale_charset
