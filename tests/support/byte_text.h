#pragma once

#include <string>

#include "console/byte_string.h"

// The bytes of a text, for comparing and printing.
inline std::string AsString(const ByteString& text) {
  return {reinterpret_cast<const char*>(text.Data()), static_cast<std::size_t>(text.Length())};
}
