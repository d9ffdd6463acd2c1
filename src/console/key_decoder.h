#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/terminal.h"

// Terminal input bytes to key presses in PC terms: bytes and a clock in, keys out. Knows
// no terminal and no ncurses; the session hands it the key strings of the terminal's
// description and the locale's encoding.
namespace console {

using Millis = std::int64_t;

// Parts of one sequence or character that arrive further apart than this are not one.
inline constexpr Millis SequenceGapMs = 500;

// How typed characters are encoded.
struct InputEncoding {
  enum class Kind : std::uint8_t {
    Utf8,              // a UTF-8 locale
    Utf8ElseLatin1,    // the C locale: UTF-8 where the bytes form it, else ISO-8859-1
    SingleByte,        // another 8-bit locale: singleByte gives each byte's character
  };
  Kind kind = Kind::Utf8;
  // For SingleByte: the Unicode character of each byte, 0 where the locale has none.
  std::array<char32_t, 256> singleByte{};
};

// One key string of the terminal's description (kcuu1, khome, kf1, ...), as the key it
// stands for.
struct KeyString {
  const char* bytes;  // NUL-terminated
  KeyEvent key;
};

// The most keys one call can give: every byte fed, plus what a pending sequence held.
inline constexpr std::size_t MaxPendingBytes = 64;

class KeyDecoder {
 public:
  // keys must outlive the decoder.
  KeyDecoder(const InputEncoding& encoding, std::span<const KeyString> keys);

  // Decodes bytes that arrived at now; writes the finished keys to out, which has room
  // for bytes.size() + MaxPendingBytes keys, and gives their number. An unfinished
  // sequence or character stays pending.
  std::size_t Feed(std::span<const std::uint8_t> bytes, Millis now, KeyEvent* out);

  // When the pending bytes expire, if any are pending.
  [[nodiscard]] std::optional<Millis> Deadline() const;

  // At or after the deadline: settles what is pending (a lone ESC is dropped, an
  // unfinished sequence is dropped whole) and writes the keys it gives to out.
  std::size_t Expire(Millis now, KeyEvent* out);

 private:
  std::span<const KeyString> keys_;
  std::uint8_t pending_[MaxPendingBytes]{};
  std::size_t count_ = 0;
  Millis last_ = 0;
  bool afterCr_ = false;
  std::size_t Resolve(KeyEvent* out);
};

}  // namespace console
