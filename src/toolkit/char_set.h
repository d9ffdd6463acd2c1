#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

// A set of byte values 0..255.
class CharSet {
 public:
  constexpr CharSet() = default;
  constexpr CharSet(std::initializer_list<std::uint8_t> members) {
    for (std::uint8_t member : members) {
      Add(member);
    }
  }

  constexpr CharSet& Add(std::uint8_t ch) {
    words_[ch / 64] |= std::uint64_t{1} << (ch % 64);
    return *this;
  }

  constexpr CharSet& AddRange(std::uint8_t first, std::uint8_t last) {
    for (int ch = first; ch <= last; ++ch) {
      Add(static_cast<std::uint8_t>(ch));
    }
    return *this;
  }

  [[nodiscard]] constexpr bool Contains(std::uint8_t ch) const {
    return ((words_[ch / 64] >> (ch % 64)) & 1U) != 0;
  }

  [[nodiscard]] constexpr int Count() const {
    int count = 0;
    for (int ch = 0; ch < 256; ++ch) {
      count += Contains(static_cast<std::uint8_t>(ch)) ? 1 : 0;
    }
    return count;
  }

 private:
  std::array<std::uint64_t, 4> words_{};
};
