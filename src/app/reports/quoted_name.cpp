#include "app/reports/quoted_name.h"

#include <algorithm>
#include <cstdint>

namespace {

// What a shell takes as it stands, GNU ls's list.
bool Plain(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("%+,-./:=@_^").find(static_cast<char>(c)) != std::string_view::npos;
}

bool Printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// The bytes from at on; at is never past the end. Not substr, whose check for that would
// bring the C++ runtime's exceptions into the program.
std::string_view From(std::string_view bytes, std::size_t at, std::size_t length = SIZE_MAX) {
  return {bytes.data() + at, std::min(length, bytes.size() - at)};
}

// The length of the printable UTF-8 character at the start of bytes, 0 for none: no
// overlong form, surrogate or value past U+10FFFF, and no C1 control (U+0080 to U+009F),
// which some terminals obey as the start of an escape sequence.
std::size_t PrintableUtf8Length(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC2 || lead > 0xF4 || bytes.size() < length) {
    return 0;
  }
  char32_t value = lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) {
      return 0;
    }
    value = (value << 6) | (next & 0x3F);
  }
  constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  bool valid = value >= Smallest[length] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
  return valid && value >= 0xA0 ? length : 0;
}

class Writer {
 public:
  explicit Writer(QuotedName& out) : out_(out) {}

  void Text(std::string_view text) {
    Enter(State::Quoted);
    Put(text);
  }
  void SingleQuote() {
    Enter(State::Bare);
    Put("\\'");
  }
  void Escaped(unsigned char c) {
    Enter(State::Escaped);
    constexpr std::string_view Named = "\a\b\t\n\v\f\r";
    if (std::size_t at = Named.find(static_cast<char>(c)); at != std::string_view::npos && c != 0) {
      const char pair[] = {'\\', "abtnvfr"[at]};
      Put({pair, 2});
      return;
    }
    const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)),
                          static_cast<char>('0' + ((c >> 3) & 7)),
                          static_cast<char>('0' + (c & 7))};
    Put({octal, 4});
  }
  void End() { Enter(State::Bare); }
  void Put(std::string_view text) {
    for (char c : text) {
      if (out_.length < out_.text.size()) {
        out_.text[out_.length++] = c;
      }
    }
  }

 private:
  enum class State : std::uint8_t { Bare, Quoted, Escaped };

  void Enter(State state) {
    if (state == state_) {
      return;
    }
    if (state_ != State::Bare) {
      Put("'");
    }
    if (state != State::Bare) {
      Put(state == State::Quoted ? "'" : "$'");
    }
    state_ = state;
  }

  QuotedName& out_;
  State state_ = State::Bare;
};

// Printable UTF-8 characters stand bare, as in ls under a UTF-8 locale.
bool NeedsQuotes(std::string_view name) {
  for (std::size_t at = 0; at < name.size();) {
    const auto c = static_cast<unsigned char>(name[at]);
    std::size_t length = c >= 0x80 ? PrintableUtf8Length(From(name, at)) : Plain(c) ? 1 : 0;
    if (length == 0) {
      return true;
    }
    at += length;
  }
  return false;
}

}  // namespace

QuotedName Quoted(std::string_view name) {
  QuotedName quoted;
  const bool cut = name.size() > QuotedName::NameLimit;
  name = From(name, 0, QuotedName::NameLimit);
  Writer out(quoted);
  if (name.empty()) {
    out.Put("''");
  } else if (!NeedsQuotes(name)) {
    out.Put(name);
    name = {};
  }
  for (std::size_t at = 0; at < name.size();) {
    const auto c = static_cast<unsigned char>(name[at]);
    std::size_t length = c >= 0x80 ? PrintableUtf8Length(From(name, at)) : 1;
    if (c == '\'') {
      out.SingleQuote();
    } else if (length > 0 && (c >= 0x80 || Printable(c))) {
      out.Text(From(name, at, length));
    } else {
      out.Escaped(c);
      length = 1;
    }
    at += length;
  }
  out.End();
  if (cut) {
    out.Put("...");
  }
  return quoted;
}
