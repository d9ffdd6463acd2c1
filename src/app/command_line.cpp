#include "app/command_line.h"

ByteString FirstParameter(int argc, const char* const* argv) {
  ByteString parameter;
  for (int i = 1; i < argc; ++i) {
    for (const char* c = argv[i]; *c != '\0'; ++c) {
      auto ch = static_cast<std::uint8_t>(*c);
      if (ch > ' ') {
        parameter.Append(ch);
      } else if (!parameter.Empty()) {
        return parameter;
      }
    }
    if (!parameter.Empty()) {
      return parameter;
    }
  }
  return parameter;
}
