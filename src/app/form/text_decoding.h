#pragma once

#include <cstdint>

// The characters of a text file as Windows editors save it too: UTF-8 with or without a
// byte order mark, or UTF-16 in either byte order after its mark. Without a mark the text
// is UTF-8. Fed byte by byte, so that a file of any size is read in small pieces.
namespace text_decoding {

enum class Fault : std::uint8_t {
  None,
  InvalidUtf8,        // a byte sequence that is no UTF-8 character
  HalfUnit,           // UTF-16 that ends inside a 16-bit unit: an odd byte count
  UnpairedSurrogate,  // a UTF-16 surrogate without its partner
};

// What one byte completes: nothing yet, a character, or a fault.
struct Step {
  bool hasCharacter;
  char32_t character;
  Fault fault;
};

class Decoder {
 public:
  Step Feed(std::uint8_t byte);
  // The end of the text: a fault where it ends inside a character.
  [[nodiscard]] Fault Finish() const;

 private:
  enum class Encoding : std::uint8_t { Start, MarkStarted, Utf8, Utf16Le, Utf16Be };

  Step FeedUtf8(std::uint8_t byte);
  Step FeedUtf16(std::uint8_t byte);
  Step Character(char32_t character);

  Encoding encoding_ = Encoding::Start;
  std::uint8_t firstByte_ = 0;  // of a possible UTF-16 mark, or of a unit
  bool unitStarted_ = false;
  char16_t highSurrogate_ = 0;
  bool characterSeen_ = false;  // a UTF-8 mark counts only before every character
  // The UTF-8 character being decoded: continuation bytes still missing, the bits so far
  // and the range its next byte must lie in (narrower after some lead bytes).
  int continuationsLeft_ = 0;
  char32_t partial_ = 0;
  std::uint8_t nextLow_ = 0x80;
  std::uint8_t nextHigh_ = 0xBF;
};

}  // namespace text_decoding
