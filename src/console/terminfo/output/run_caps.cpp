#include "console/terminfo/output/run_caps.h"

// Why each is safe, as terminfo defines them:
// - rep prints its first parameter with %c: one byte. It is asked only for a character
//   that is one byte on the wire (ASCII, the 8-bit locale's byte, a line-drawing
//   character in the alternate set), never for a glyph of several bytes, which some
//   terminals cannot repeat.
// - ech and el erase in the current background where the terminal has bce, in its
//   default colours otherwise; the painter asks for them only where that gives the cell.
namespace console {
namespace {

// Any one-byte character prices rep alike: %c prints one byte whatever it is.
constexpr char PricedByte = 'x';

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
    length = static_cast<std::int8_t>(CapLength(caps_->repeatChar, PricedByte, times));
  }
  return length;
}

int RunCaps::Repeat(char byte, int times, char* out) const {
  return static_cast<int>(
      ExpandCap(caps_->repeatChar, out, CapBytesMax, static_cast<unsigned char>(byte), times));
}

}  // namespace console
