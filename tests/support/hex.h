#pragma once

#include <cstdio>
#include <string>

// A byte or a code point in hexadecimal, for failure messages: "0x41", "0x2554".
inline std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}
