#include "console/terminfo/input/utf8_step.h"

namespace console {
namespace {

constexpr std::uint8_t ContinuationLow = 0x80;
constexpr std::uint8_t ContinuationHigh = 0xBF;

}  // namespace

Utf8Step::Result Utf8Step::Step(std::uint8_t byte) {
  brokenLength_ = 0;
  if (length_ == 0) {
    if (byte < 0x80) {
      value_ = byte;
      return Result::Character;
    }
    // C0 and C1 could only start overlong forms, F5 and above only values past U+10FFFF.
    if (byte < 0xC2 || byte > 0xF4) {
      return Result::Stray;
    }
    needed_ = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    value_ = byte & (0x7F >> needed_);
    // The second byte rules out the overlong three- and four-byte forms, the surrogates
    // (ED A0-BF) and what lies above U+10FFFF (F4 90-BF).
    low_ = byte == 0xE0 ? 0xA0 : byte == 0xF0 ? 0x90 : ContinuationLow;
    high_ = byte == 0xED ? 0x9F : byte == 0xF4 ? 0x8F : ContinuationHigh;
    bytes_[0] = byte;
    length_ = 1;
    return Result::Incomplete;
  }
  if (byte < low_ || byte > high_) {
    BreakOff();
    return Result::BrokenOff;
  }
  value_ = (value_ << 6) | (byte & 0x3F);
  bytes_[length_++] = byte;
  low_ = ContinuationLow;
  high_ = ContinuationHigh;
  if (length_ < needed_) {
    return Result::Incomplete;
  }
  length_ = 0;
  return Result::Character;
}

void Utf8Step::BreakOff() {
  brokenLength_ = length_;
  length_ = 0;
}

std::size_t EncodeUtf8(char32_t ch, char* out) {
  auto c = static_cast<std::uint32_t>(ch);
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace console
