#include "app/locale_charset.h"

#include <langinfo.h>

#include <cstring>

namespace locale_charset {

bool TakesUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

}  // namespace locale_charset
