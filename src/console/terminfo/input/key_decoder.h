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

// Two gaps tell a person's keys from a terminal's replies. A key with Alt, like every key,
// comes in one write, so a lone ESC that the next byte follows within EscapeGapMs is Alt
// with that key; a person takes longer between Esc and the next key (from 0.1 s on), and
// such a byte is a key of its own.
inline constexpr Millis EscapeGapMs = 80;
// A reply, once begun, is written in one go, but a slow link or a busy multiplexer may
// split it: its parts up to ReplyGapMs apart are one. So are the bytes of a character.
inline constexpr Millis ReplyGapMs = 500;

// How typed characters are encoded. In every encoding, bytes that form a UTF-8 character
// are that character; only the others are the locale's 8-bit characters.
//
// In ISO-8859-1 such bytes are a letter from 0xC2 to 0xF4 followed at once by one to three
// bytes of 0x80-0xBF: C1 controls, which no typing gives, or the symbols from the
// no-break space to the inverted question mark, which the form drops. So the one typing
// that reads otherwise is an accepted letter (Ä Ö Ü ß, or ä) followed within ReplyGapMs by
// such symbols: it is read as that UTF-8 character, which the form drops too.
struct InputEncoding {
  enum class Kind : std::uint8_t {
    Utf8,            // a UTF-8 locale
    Utf8ElseLatin1,  // the C locale: the other bytes are ISO-8859-1
    SingleByte,      // another 8-bit locale: singleByte gives the other bytes' characters
  };
  Kind kind = Kind::Utf8;
  // For SingleByte: the Unicode character of each byte, 0 where the locale has none.
  // Bytes below 0x80 are ASCII in every encoding; where a byte of 0x80-0x9F stands for
  // U+0080-U+009F, it is that C1 control.
  std::array<char32_t, 256> singleByte{};
};

// A byte of 0x80 and above that forms no UTF-8: the 8-bit locale's character, if it has
// one there.
std::optional<char32_t> EightBitCharacter(const InputEncoding& encoding, std::uint8_t byte);

// One key string of the terminal's description (kcuu1, khome, kf1, ...), as the key it
// stands for. Those that start with ESC, CSI or SS3 and those of one control byte are
// matched; one that starts with a typed character is never, lest it swallow typing.
struct KeyString {
  const char* bytes;  // NUL-terminated
  KeyEvent key;
};

// The most characters of one sequence that the decoder keeps. A longer one is no key's and
// only followed to its end; given up, it is dropped whole, being longer than what a
// person types between two Enters.
inline constexpr std::size_t KeptUnitsMax = 128;
// The most keys one call can give beyond one for every byte fed.
inline constexpr std::size_t MaxPendingBytes = KeptUnitsMax + Utf8BytesMax;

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
  // sequence or character stays pending. What arrives in one call is one burst: only
  // within it does U+0308 make an umlaut of the A, O or U before it.
  std::size_t Feed(std::span<const std::uint8_t> bytes, Millis now, KeyEvent* out);

  // When the pending bytes expire, if any are pending: the first moment past the gap that
  // what is pending may wait for.
  [[nodiscard]] std::optional<Millis> Deadline() const;

  // At or after the deadline: settles what is pending and writes the keys it gives to
  // out, which has room for MaxPendingBytes keys. A lone ESC is Esc, which is no key of
  // the program's; an unfinished sequence is given up, its bytes the keys they are; an
  // unfinished character in an 8-bit locale is the locale's. Before the deadline it does
  // nothing.
  std::size_t Expire(Millis now, KeyEvent* out);

  // Each gives what arrived since it was last asked: a character of more than one byte
  // that the bytes formed in UTF-8 where the locale is not UTF-8, and the last cursor
  // report, which is no key.
  bool TakeUtf8Seen();
  std::optional<CursorReport> TakeCursorReport();

 private:
  enum class State : std::uint8_t {
    Ground,
    Escape,         // ESC: an Alt prefix or the start of a sequence
    Csi,            // ESC [ or CSI, then parameters and intermediates
    LinuxFunction,  // ESC [ [
    Ss3,            // ESC O or SS3, then parameters
    String,         // OSC, DCS, APC, PM or SOS
    StringEscape,   // ESC inside a string: ST if a backslash follows
    MouseX10,       // ESC [ M: three coordinates' bytes follow
  };
  struct Output {
    KeyEvent* next;
    std::size_t count = 0;
    // The A, O or U that the last key typed, while nothing else has followed it.
    char32_t base = 0;

    void Put(KeyEvent key) { next[count++] = key; }
  };
  static constexpr int MouseFields = 3;

  void Byte(std::uint8_t byte, Output& out);
  void EightBit(std::uint8_t byte, Output& out);
  void MouseByte(std::uint8_t byte, Output& out);
  void MouseFieldDone(Output& out);
  void Unit(char32_t ch, Output& out);
  void Drain(Output& out);
  void Step(char32_t ch, Output& out);
  void Ground(char32_t ch, bool afterCarriageReturn, Output& out);
  void InEscape(char32_t ch, Output& out);
  void InCsi(char32_t ch, Output& out);
  void InLinuxFunction(char32_t ch, Output& out);
  void InSs3(char32_t ch, Output& out);
  void InString(char32_t ch);
  void InStringEscape(char32_t ch);
  void Control(char32_t ch, bool afterCarriageReturn, Output& out);
  bool BrokenBy(char32_t ch);
  void Begin(State state, char32_t introducer);
  void Keep(char32_t ch);
  bool AppendMatchesKeyString(char32_t ch, Output& out);
  [[nodiscard]] bool IsKeyString(const char* bytes) const;
  void Finish(std::optional<KeyEvent> key, Output& out);
  void GiveUp(std::optional<char32_t> reread);
  void Push(char32_t ch);
  void Settle(Output& out);
  void Reset();
  [[nodiscard]] bool Pending() const;
  [[nodiscard]] bool InKeySequence() const;  // ESC, CSI, SS3 or the Linux console's F-keys
  [[nodiscard]] bool SingleNumberSoFar() const;
  [[nodiscard]] std::span<const char32_t> Body() const;
  [[nodiscard]] std::optional<CursorReport> ReportIn(std::span<const char32_t> body) const;

  InputEncoding encoding_;
  std::span<const KeyString> keys_;
  Utf8Step utf8_;
  State state_ = State::Ground;
  // The sequence under way, for the key strings and the keys' tables, and to be read as
  // keys when it is given up.
  std::array<char32_t, KeptUnitsMax> kept_{};
  std::size_t keptLength_ = 0;
  std::size_t introducerLength_ = 0;
  bool keptOverflow_ = false;
  bool altPrefix_ = false;  // the sequence came after a lone ESC: Alt with its key
  // Characters to be read again, the next one last. A given-up sequence returns at most
  // what it kept and the character that ended it.
  std::array<char32_t, KeptUnitsMax + 1> replay_{};
  std::size_t replayLength_ = 0;
  int mouseFieldsLeft_ = 0;
  bool mouseLead_ = false;  // a field's byte that may start a UTF-8 coordinate
  bool afterCarriageReturn_ = false;
  Millis lastArrival_ = 0;
  bool utf8Seen_ = false;
  std::optional<CursorReport> report_;
};

}  // namespace console
