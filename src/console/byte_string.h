#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// A text of single-byte code page 437 characters with a fixed capacity. Assigning a
// longer text keeps only what fits, as every variable of the program relies on.
template <std::size_t Capacity>
class BasicByteString {
  static_assert(Capacity <= 255, "a length must fit one byte");

 public:
  constexpr BasicByteString() = default;

  // Source literals hold code page 437 bytes ("\xC9" for the double corner).
  constexpr BasicByteString(const char* text)  // NOLINT(google-explicit-constructor)
      : BasicByteString(std::string_view(text)) {}

  constexpr explicit BasicByteString(std::string_view text) {
    for (char c : text) {
      Append(static_cast<std::uint8_t>(c));
    }
  }

  template <std::size_t Other>
  constexpr BasicByteString(
      const BasicByteString<Other>& other)  // NOLINT(google-explicit-constructor)
  {
    Append(other);
  }

  template <std::size_t Other>
  constexpr BasicByteString& operator=(const BasicByteString<Other>& other) {
    length_ = 0;
    Append(other);
    return *this;
  }

  [[nodiscard]] constexpr int Length() const { return length_; }
  [[nodiscard]] constexpr bool Empty() const { return length_ == 0; }
  static constexpr int MaxLength() { return static_cast<int>(Capacity); }

  // 1-based, as the routines that index texts count.
  [[nodiscard]] constexpr std::uint8_t At(int index) const { return bytes_[index - 1]; }
  constexpr void Set(int index, std::uint8_t ch) { bytes_[index - 1] = ch; }

  constexpr void Append(std::uint8_t ch) {
    if (length_ < Capacity) {
      bytes_[length_++] = ch;
    }
  }

  template <std::size_t Other>
  constexpr void Append(const BasicByteString<Other>& other) {
    for (int i = 1; i <= other.Length(); ++i) {
      Append(other.At(i));
    }
  }

  // Inserts before position index (1-based); index Length() + 1 appends.
  constexpr void Insert(int index, std::uint8_t ch) {
    if (length_ == Capacity) {
      return;
    }
    std::copy_backward(bytes_.begin() + index - 1, bytes_.begin() + length_,
                       bytes_.begin() + length_ + 1);
    bytes_[index - 1] = ch;
    ++length_;
  }

  constexpr void Erase(int index) {
    std::copy(bytes_.begin() + index, bytes_.begin() + length_, bytes_.begin() + index - 1);
    --length_;
  }

  constexpr void Truncate(int length) {
    if (length < length_) {
      length_ = static_cast<std::uint8_t>(std::max(length, 0));
    }
  }

  [[nodiscard]] constexpr const std::uint8_t* Data() const { return bytes_.data(); }

  template <std::size_t Other>
  constexpr bool operator==(const BasicByteString<Other>& other) const {
    return std::equal(Data(), Data() + length_, other.Data(), other.Data() + other.Length());
  }

 private:
  std::array<std::uint8_t, Capacity> bytes_{};
  std::uint8_t length_ = 0;
};

using ByteString = BasicByteString<255>;

constexpr ByteString operator+(const ByteString& left, const ByteString& right) {
  ByteString joined(left);
  joined.Append(right);
  return joined;
}
