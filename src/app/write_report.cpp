#include "app/write_report.h"

#include <charconv>

ByteString WriteErrorReport(std::int16_t dosError) {
  char digits[8]{};
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, dosError);
  static_cast<void>(error);
  return ByteString("DOS-Fehler #") +
         ByteString(std::string_view(digits, static_cast<std::size_t>(end - digits))) +
         ByteString(" beim Schreiben aufgetreten!");
}
