#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "console/terminfo/input/key_decoder.h"

// Keys as text, to compare and to read: printable ASCII as itself, other characters as
// {XX} (the code page 437 byte, also for { and <), Backspace, Tab and Enter as <BS>,
// <Tab>, <Enter>, keys without a character by name (<Left>, <F5>), Ctrl-C as <Break>.
std::string DescribeKeys(std::span<const console::KeyEvent> keys);

// Feeds bytes that arrive at now; the keys as text.
std::string FeedText(console::KeyDecoder& decoder, std::string_view bytes, console::Millis now);
// Expire at now; the keys as text.
std::string ExpireText(console::KeyDecoder& decoder, console::Millis now);
// Expire at the deadline, when something is pending.
std::string ExpireAtDeadline(console::KeyDecoder& decoder);

enum class EncodingKind {
  Utf8,            // a UTF-8 locale
  Latin1Fallback,  // the C locale: UTF-8, else ISO-8859-1
  Latin1Locale,    // an ISO-8859-1 locale
  Cp1252Locale,    // a locale whose 0x80-0x9F are characters
};
console::InputEncoding MakeEncoding(EncodingKind kind);
const char* EncodingName(EncodingKind kind);
inline void PrintTo(EncodingKind kind, std::ostream* out) { *out << EncodingName(kind); }

// The key strings of a terminal description, as the session passes them.
enum class KeyStrings {
  None,
  Xterm,   // xterm: the cursor keys in application mode, Home and End by SS3
  Vt52,    // ESC and a letter
  Cons25,  // FreeBSD's console: DEL is Delete, ESC [ M is F1
};
std::span<const console::KeyString> KeyStringsOf(KeyStrings which);

// Every key of the whole input as one arrival, then what expires.
std::string DecodeWhole(const console::InputEncoding& encoding,
                        std::span<const console::KeyString> keys, std::string_view bytes);
