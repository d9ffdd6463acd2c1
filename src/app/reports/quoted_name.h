#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// A file name or an argument as GNU ls shows it in its shell-escape style, for reports
// of one line: bare where nothing needs quoting, else in single quotes, with control
// characters and bytes of no printable UTF-8 character as $'\n' or $'\033' between them.
// No line end and no escape sequence gets through, and a shell reads it back as it was.
struct QuotedName {
  // The longest path whole; a longer name is cut and ends in "...".
  static constexpr std::size_t NameLimit = 4096;
  // At most five for each byte: a character and a control by turns, 'a'$'\001'.
  std::array<char, 5 * NameLimit + 8> text{};
  std::size_t length = 0;

  [[nodiscard]] std::string_view View() const { return {text.data(), length}; }
  // For printf's "%.*s".
  [[nodiscard]] int Length() const { return static_cast<int>(length); }
};

QuotedName Quoted(std::string_view name);
