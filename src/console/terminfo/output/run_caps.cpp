#include "console/terminfo/output/run_caps.h"

#include <cstring>

namespace console {
namespace {

// rep takes a character; ours may be longer than one byte, so rep is expanded with a
// stand-in and the glyph's own bytes go in its place.
constexpr char RepeatProbe = 'x';
constexpr char OtherProbe = 'y';

int CapLength(const char* cap, int first = 0, int second = 0) {
  char bytes[CapBytesMax];
  std::size_t length = ExpandCap(cap, bytes, sizeof bytes, first, second);
  return length == 0 ? -1 : static_cast<int>(length);
}

}  // namespace

int RunCaps::EraseLength(int cells) {
  std::int8_t& length = eraseLengths_[static_cast<std::size_t>(cells)];
  if (length == 0) {
    length = static_cast<std::int8_t>(CapLength(caps_->eraseChars, cells));
  }
  return length;
}

int RunCaps::LineEraseLength() const { return CapLength(caps_->clearToEol); }

int RunCaps::RepeatLength(int times) {
  std::int8_t& length = repeatLengths_[static_cast<std::size_t>(times)];
  if (length == 0) {
    char one[CapBytesMax];
    char other[CapBytesMax];
    std::size_t expanded = ExpandCap(caps_->repeatChar, one, sizeof one, RepeatProbe, times);
    bool usable =
        expanded > 1 && one[0] == RepeatProbe &&
        ExpandCap(caps_->repeatChar, other, sizeof other, OtherProbe, times) == expanded &&
        other[0] == OtherProbe && std::memcmp(one + 1, other + 1, expanded - 1) == 0;
    length = usable ? static_cast<std::int8_t>(expanded - 1) : std::int8_t{-1};
  }
  return length;
}

int RunCaps::Repeat(int times, char* out) const {
  char bytes[CapBytesMax];
  std::size_t length = ExpandCap(caps_->repeatChar, bytes, sizeof bytes, RepeatProbe, times);
  if (length < 2) {
    return 0;
  }
  std::memcpy(out, bytes + 1, length - 1);
  return static_cast<int>(length - 1);
}

}  // namespace console
