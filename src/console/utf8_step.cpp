#include "console/utf8_step.h"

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

}  // namespace console
