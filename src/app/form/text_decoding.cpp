#include "app/form/text_decoding.h"

#include <optional>

namespace text_decoding {

namespace {

constexpr char32_t ByteOrderMark = 0xFEFF;
constexpr std::uint8_t LittleEndianMark[] = {0xFF, 0xFE};
constexpr std::uint8_t BigEndianMark[] = {0xFE, 0xFF};
constexpr char16_t HighSurrogateFirst = 0xD800;
constexpr char16_t LowSurrogateFirst = 0xDC00;
constexpr char16_t LowSurrogateLast = 0xDFFF;

constexpr Step Nothing{false, 0, Fault::None};
constexpr Step Faulty(Fault fault) { return Step{false, 0, fault}; }

// Lead bytes of UTF-8 (RFC 3629): how many continuation bytes follow, the bits the lead
// byte carries, and the range of the first continuation byte, which rules out overlong
// forms, the surrogates and everything past U+10FFFF.
struct LeadByte {
  int continuations;
  char32_t bits;
  std::uint8_t low;
  std::uint8_t high;
};

std::optional<LeadByte> DecodeLead(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    return LeadByte{1, byte & 0x1FU, 0x80, 0xBF};
  }
  if (byte >= 0xE0 && byte <= 0xEF) {
    return LeadByte{2, byte & 0x0FU, static_cast<std::uint8_t>(byte == 0xE0 ? 0xA0 : 0x80),
                    static_cast<std::uint8_t>(byte == 0xED ? 0x9F : 0xBF)};
  }
  if (byte >= 0xF0 && byte <= 0xF4) {
    return LeadByte{3, byte & 0x07U, static_cast<std::uint8_t>(byte == 0xF0 ? 0x90 : 0x80),
                    static_cast<std::uint8_t>(byte == 0xF4 ? 0x8F : 0xBF)};
  }
  return std::nullopt;
}

bool IsHighSurrogate(char32_t unit) {
  return unit >= HighSurrogateFirst && unit < LowSurrogateFirst;
}
bool IsLowSurrogate(char32_t unit) { return unit >= LowSurrogateFirst && unit <= LowSurrogateLast; }

}  // namespace

Step Decoder::Character(char32_t character) {
  // A mark that stands first says UTF-8; anywhere else it is a character like any other.
  const bool mark = !characterSeen_ && encoding_ == Encoding::Utf8 && character == ByteOrderMark;
  characterSeen_ = true;
  return mark ? Nothing : Step{true, character, Fault::None};
}

Step Decoder::Feed(std::uint8_t byte) {
  switch (encoding_) {
    case Encoding::Start:
      // 0xFE and 0xFF are never UTF-8, so they can only begin a UTF-16 mark.
      if (byte == LittleEndianMark[0] || byte == BigEndianMark[0]) {
        firstByte_ = byte;
        encoding_ = Encoding::MarkStarted;
        return Nothing;
      }
      encoding_ = Encoding::Utf8;
      return FeedUtf8(byte);
    case Encoding::MarkStarted:
      if (firstByte_ == LittleEndianMark[0] && byte == LittleEndianMark[1]) {
        encoding_ = Encoding::Utf16Le;
        return Nothing;
      }
      if (firstByte_ == BigEndianMark[0] && byte == BigEndianMark[1]) {
        encoding_ = Encoding::Utf16Be;
        return Nothing;
      }
      encoding_ = Encoding::Utf8;
      return Faulty(Fault::InvalidUtf8);
    case Encoding::Utf8:
      return FeedUtf8(byte);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
      return FeedUtf16(byte);
  }
  return Nothing;
}

Step Decoder::FeedUtf8(std::uint8_t byte) {
  if (continuationsLeft_ > 0) {
    if (byte < nextLow_ || byte > nextHigh_) {
      return Faulty(Fault::InvalidUtf8);
    }
    partial_ = (partial_ << 6U) | (byte & 0x3FU);
    nextLow_ = 0x80;
    nextHigh_ = 0xBF;
    return --continuationsLeft_ == 0 ? Character(partial_) : Nothing;
  }
  if (byte < 0x80) {
    return Character(byte);
  }
  const std::optional<LeadByte> lead = DecodeLead(byte);
  if (!lead) {
    return Faulty(Fault::InvalidUtf8);
  }
  continuationsLeft_ = lead->continuations;
  partial_ = lead->bits;
  nextLow_ = lead->low;
  nextHigh_ = lead->high;
  return Nothing;
}

Step Decoder::FeedUtf16(std::uint8_t byte) {
  if (!unitStarted_) {
    firstByte_ = byte;
    unitStarted_ = true;
    return Nothing;
  }
  unitStarted_ = false;
  const std::uint8_t high = encoding_ == Encoding::Utf16Le ? byte : firstByte_;
  const std::uint8_t low = encoding_ == Encoding::Utf16Le ? firstByte_ : byte;
  const auto unit = static_cast<char16_t>((high << 8U) | low);
  if (highSurrogate_ != 0) {
    if (!IsLowSurrogate(unit)) {
      return Faulty(Fault::UnpairedSurrogate);
    }
    const char32_t character =
        0x10000 + ((static_cast<char32_t>(highSurrogate_ - HighSurrogateFirst) << 10U) |
                   static_cast<char32_t>(unit - LowSurrogateFirst));
    highSurrogate_ = 0;
    return Character(character);
  }
  if (IsHighSurrogate(unit)) {
    highSurrogate_ = unit;
    return Nothing;
  }
  return IsLowSurrogate(unit) ? Faulty(Fault::UnpairedSurrogate) : Character(unit);
}

Fault Decoder::Finish() const {
  switch (encoding_) {
    case Encoding::Start:
      return Fault::None;
    case Encoding::MarkStarted:
      return Fault::InvalidUtf8;
    case Encoding::Utf8:
      return continuationsLeft_ > 0 ? Fault::InvalidUtf8 : Fault::None;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
      return unitStarted_          ? Fault::HalfUnit
             : highSurrogate_ != 0 ? Fault::UnpairedSurrogate
                                   : Fault::None;
  }
  return Fault::None;
}

}  // namespace text_decoding
