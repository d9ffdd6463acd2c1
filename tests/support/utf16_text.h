#pragma once

#include <string>

// A text as Windows' "Unicode" files hold it: UTF-16 in either byte order, after its byte
// order mark.
inline std::string Utf16File(const std::u16string& text, bool littleEndian) {
  std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFFU);
    const char high = static_cast<char>(unit >> 8U);
    bytes += littleEndian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}
