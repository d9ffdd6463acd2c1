#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// UTF-8 one byte at a time, strictly: overlong forms, surrogates and values above
// U+10FFFF are no characters, and a bad byte takes no good one with it.
namespace console {

class Utf8Step {
 public:
  enum class Result : std::uint8_t {
    Character,   // the byte ends a character: Character() gives it
    Incomplete,  // the byte starts or continues a character
    BrokenOff,   // the bytes kept before this one form no character: Broken() gives them;
                 // this byte was not taken and is to be stepped again
    Stray,       // the byte starts no character
  };

  Result Step(std::uint8_t byte);

  [[nodiscard]] char32_t Character() const { return value_; }
  // After BrokenOff or BreakOff, until the next step.
  [[nodiscard]] std::span<const std::uint8_t> Broken() const {
    return {bytes_.data(), brokenLength_};
  }
  [[nodiscard]] bool Unfinished() const { return length_ > 0; }
  // Gives up an unfinished character: Broken() gives its bytes.
  void BreakOff();

 private:
  std::array<std::uint8_t, 4> bytes_{};
  std::uint8_t length_ = 0;
  std::uint8_t needed_ = 0;
  std::uint8_t brokenLength_ = 0;
  // The range of the next byte; only the first continuation byte is narrower than this.
  std::uint8_t low_ = 0x80;
  std::uint8_t high_ = 0xBF;
  char32_t value_ = 0;
};

inline constexpr std::size_t Utf8BytesMax = 4;

// The UTF-8 bytes of a character, written to out (Utf8BytesMax); gives their number.
std::size_t EncodeUtf8(char32_t ch, char* out);

}  // namespace console
