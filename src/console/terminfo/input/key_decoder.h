#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/terminal.h"
#include "console/terminfo/input/utf8_step.h"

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
    Utf8,            // a UTF-8 locale
    Utf8ElseLatin1,  // the C locale: UTF-8 where the bytes form it, else ISO-8859-1
    SingleByte,      // another 8-bit locale: singleByte gives each byte's character
  };
  Kind kind = Kind::Utf8;
  // For SingleByte: the Unicode character of each byte, 0 where the locale has none.
  // Bytes below 0x80 are ASCII in every encoding; where a byte of 0x80-0x9F stands for
  // U+0080-U+009F, it is that C1 control.
  std::array<char32_t, 256> singleByte{};
};

// One key string of the terminal's description (kcuu1, khome, kf1, ...), as the key it
// stands for. Those that start with ESC, CSI or SS3 and those of one control byte are
// matched; one that starts with a typed character is never, lest it swallow typing.
struct KeyString {
  const char* bytes;  // NUL-terminated
  KeyEvent key;
};

// The most bytes of one sequence that the decoder keeps (a longer one is no key's), and
// so the most keys one call can give beyond one for every byte fed.
inline constexpr std::size_t MaxPendingBytes = 64;

// The terminal's answer to a request for the cursor's place, 1-based. Only one for row 2
// or lower counts: a report for row 1 is byte for byte xterm's Shift-F3.
struct CursorReport {
  int row;
  int column;
};

class KeyDecoder {
 public:
  // keys must outlive the decoder.
  KeyDecoder(const InputEncoding& encoding, std::span<const KeyString> keys);

  // Decodes bytes that arrived at now; writes the finished keys to out, which has room
  // for bytes.size() + MaxPendingBytes keys, and gives their number. An unfinished
  // sequence or character stays pending.
  std::size_t Feed(std::span<const std::uint8_t> bytes, Millis now, KeyEvent* out);

  // When the pending bytes expire, if any are pending: the first moment that lies more
  // than SequenceGapMs after the last byte.
  [[nodiscard]] std::optional<Millis> Deadline() const;

  // At or after the deadline: settles what is pending (a lone ESC is dropped, an
  // unfinished sequence is dropped whole, an unfinished character in the C locale is
  // ISO-8859-1) and writes the keys it gives to out, which has room for MaxPendingBytes
  // keys. Before the deadline it does nothing.
  std::size_t Expire(Millis now, KeyEvent* out);

  // Input from now on; what is pending stays.
  void SetEncoding(const InputEncoding& encoding) { encoding_ = encoding; }
  // Each gives what arrived since it was last asked: a character of more than one byte
  // that the bytes formed in UTF-8 (in the C locale), and the last cursor report, which
  // is no key.
  bool TakeUtf8Seen();
  std::optional<CursorReport> TakeCursorReport();

 private:
  enum class State : std::uint8_t {
    Ground,
    Escape,         // ESC: an Alt prefix or the start of a sequence
    Csi,            // ESC [ or CSI, then parameters and intermediates
    LinuxFunction,  // ESC [ [
    Ss3,            // ESC O or SS3, then parameters
    String,         // OSC, DCS, APC or PM: nothing of it is kept
    StringEscape,   // ESC inside a string: ST if a backslash follows
  };
  struct Output;

  void Byte(std::uint8_t byte, Output& out);
  void Unit(char32_t ch, Output& out);
  void Ground(char32_t ch, bool afterCarriageReturn, Output& out);
  void InEscape(char32_t ch, Output& out);
  void InCsi(char32_t ch, Output& out);
  void InLinuxFunction(char32_t ch, Output& out);
  void InSs3(char32_t ch, Output& out);
  void InString(char32_t ch, Output& out);
  void InStringEscape(char32_t ch, Output& out);
  void Control(char32_t ch, bool afterCarriageReturn, Output& out);
  void Begin(State state, std::uint8_t introducer);
  bool AppendMatchesKeyString(char32_t ch, Output& out);
  [[nodiscard]] bool IsKeyString(const char* bytes) const;
  void Finish(std::optional<KeyEvent> key, Output& out);
  void Settle(Output& out);
  void Reset();
  [[nodiscard]] bool Pending() const;
  [[nodiscard]] bool SingleNumberSoFar() const;
  [[nodiscard]] std::span<const std::uint8_t> Body() const;
  [[nodiscard]] std::optional<CursorReport> ReportIn(std::span<const std::uint8_t> body) const;

  InputEncoding encoding_;
  std::span<const KeyString> keys_;
  Utf8Step utf8_;
  State state_ = State::Ground;
  // The bytes of the sequence under way, for the key strings and the keys' tables; one
  // that outgrows this is no key's and is only followed to its end.
  std::array<std::uint8_t, MaxPendingBytes> sequence_{};
  std::size_t sequenceLength_ = 0;
  std::size_t introducerLength_ = 0;
  bool sequenceOverflow_ = false;
  bool afterCarriageReturn_ = false;
  Millis lastArrival_ = 0;
  bool utf8Seen_ = false;
  std::optional<CursorReport> report_;
};

}  // namespace console
