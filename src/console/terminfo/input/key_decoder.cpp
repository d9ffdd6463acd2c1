#include "console/terminfo/input/key_decoder.h"

#include "console/control_chars.h"
#include "console/terminfo/input/key_tables.h"
#include "console/typed_keys.h"

namespace console {
namespace {

constexpr char32_t C1Dcs = 0x90;
constexpr char32_t C1Ss3 = 0x8F;
constexpr char32_t C1Csi = 0x9B;
constexpr char32_t C1St = 0x9C;
constexpr char32_t C1Osc = 0x9D;
constexpr char32_t C1Pm = 0x9E;
constexpr char32_t C1Apc = 0x9F;

constexpr KeyEvent Char(char32_t code) {
  return KeyEvent{KeyEvent::Kind::Character, static_cast<std::uint8_t>(code)};
}

bool IsC1(char32_t ch) { return ch >= 0x80 && ch <= 0x9F; }
bool IsPrintableAscii(char32_t ch) { return ch >= 0x20 && ch <= 0x7E; }
// Parameter (0x30-0x3F) and intermediate (0x20-0x2F) bytes.
bool IsInsideCsi(char32_t ch) { return ch >= 0x20 && ch <= 0x3F; }
bool IsSs3Parameter(char32_t ch) { return ch >= 0x30 && ch <= 0x3F; }

}  // namespace

struct KeyDecoder::Output {
  KeyEvent* next;
  std::size_t count = 0;

  void Put(KeyEvent key) { next[count++] = key; }
};

KeyDecoder::KeyDecoder(const InputEncoding& encoding, std::span<const KeyString> keys)
    : encoding_(encoding), keys_(keys) {}

std::size_t KeyDecoder::Feed(std::span<const std::uint8_t> bytes, Millis now, KeyEvent* out) {
  Output output{out};
  if (bytes.empty()) {
    return 0;
  }
  if (now - lastArrival_ > SequenceGapMs) {
    Settle(output);
    afterCarriageReturn_ = false;
  }
  lastArrival_ = now;
  for (std::uint8_t byte : bytes) {
    Byte(byte, output);
  }
  return output.count;
}

std::optional<Millis> KeyDecoder::Deadline() const {
  if (!Pending()) {
    return std::nullopt;
  }
  return lastArrival_ + SequenceGapMs + 1;
}

std::size_t KeyDecoder::Expire(Millis now, KeyEvent* out) {
  Output output{out};
  std::optional<Millis> deadline = Deadline();
  if (deadline && now >= *deadline) {
    Settle(output);
  }
  return output.count;
}

void KeyDecoder::Byte(std::uint8_t byte, Output& out) {
  if (byte < 0x80 && !utf8_.Unfinished()) {
    Unit(byte, out);
    return;
  }
  if (encoding_.kind == InputEncoding::Kind::SingleByte) {
    if (char32_t ch = encoding_.singleByte[byte]; ch != 0) {
      Unit(ch, out);
    }
    return;
  }
  bool latin1 = encoding_.kind == InputEncoding::Kind::Utf8ElseLatin1;
  for (;;) {
    switch (utf8_.Step(byte)) {
      case Utf8Step::Result::Character:
        Unit(utf8_.Character(), out);
        return;
      case Utf8Step::Result::Incomplete:
        return;
      case Utf8Step::Result::Stray:
        if (latin1) {
          Unit(byte, out);
        }
        return;
      case Utf8Step::Result::BrokenOff:
        if (latin1) {
          for (std::uint8_t broken : utf8_.Broken()) {
            Unit(broken, out);
          }
        }
        break;  // and the byte again, which may start a character of its own
    }
  }
}

void KeyDecoder::Unit(char32_t ch, Output& out) {
  bool afterCarriageReturn = afterCarriageReturn_;
  afterCarriageReturn_ = false;
  switch (state_) {
    case State::Ground:
      Ground(ch, afterCarriageReturn, out);
      return;
    case State::Escape:
      InEscape(ch, out);
      return;
    case State::Csi:
      InCsi(ch, out);
      return;
    case State::LinuxFunction:
      InLinuxFunction(ch, out);
      return;
    case State::Ss3:
      InSs3(ch, out);
      return;
    case State::String:
      InString(ch, out);
      return;
    case State::StringEscape:
      InStringEscape(ch, out);
      return;
  }
}

void KeyDecoder::Ground(char32_t ch, bool afterCarriageReturn, Output& out) {
  if (IsPrintableAscii(ch)) {
    out.Put(Char(ch));  // code page 437 keeps ASCII; the common case of a paste
    return;
  }
  if (ch == Escape) {
    Begin(State::Escape, Escape);
    return;
  }
  if (ch < 0x20 || ch == DeleteChar) {
    Control(ch, afterCarriageReturn, out);
    return;
  }
  if (IsC1(ch)) {
    switch (ch) {
      case C1Csi:
        Begin(State::Csi, C1Csi);
        return;
      case C1Ss3:
        Begin(State::Ss3, C1Ss3);
        return;
      case C1Osc:
      case C1Dcs:
      case C1Pm:
      case C1Apc:
        Begin(State::String, 0);
        return;
      default:
        return;  // no key, and a string terminator out of place
    }
  }
  if (std::optional<KeyEvent> key = CharacterKey(ch)) {
    out.Put(*key);
  }
}

void KeyDecoder::InEscape(char32_t ch, Output& out) {
  if (!IsPrintableAscii(ch)) {
    // Alt with a control or a character beyond ASCII, or (rxvt) with a key's sequence.
    Reset();
    Ground(ch, false, out);
    return;
  }
  if (AppendMatchesKeyString(ch, out)) {
    return;
  }
  switch (ch) {
    case '[':
      state_ = State::Csi;
      introducerLength_ = sequenceLength_;
      return;
    case 'O':
      state_ = State::Ss3;
      introducerLength_ = sequenceLength_;
      return;
    case ']':
    case 'P':
    case '_':
    case '^':
      Begin(State::String, 0);
      return;
    default:
      Reset();
      Ground(ch, false, out);  // Alt and a character types the character
      return;
  }
}

void KeyDecoder::InCsi(char32_t ch, Output& out) {
  // rxvt ends Shift with a key's number by $, elsewhere an intermediate byte.
  bool rxvtShift = ch == '$' && SingleNumberSoFar();
  if (IsInsideCsi(ch) && !rxvtShift) {
    AppendMatchesKeyString(ch, out);
    return;
  }
  if (ch == '[' && sequenceLength_ == introducerLength_) {
    if (!AppendMatchesKeyString(ch, out)) {
      state_ = State::LinuxFunction;
    }
    return;
  }
  if (IsPrintableAscii(ch)) {
    if (!AppendMatchesKeyString(ch, out)) {
      Finish(sequenceOverflow_ ? std::nullopt : CsiKey(Body(), static_cast<std::uint8_t>(ch)), out);
    }
    return;
  }
  Reset();
  Ground(ch, false, out);  // the sequence broke off: it is dropped and the byte read afresh
}

void KeyDecoder::InLinuxFunction(char32_t ch, Output& out) {
  if (IsPrintableAscii(ch)) {
    if (!AppendMatchesKeyString(ch, out)) {
      Finish(LinuxFunctionKey(static_cast<std::uint8_t>(ch)), out);
    }
    return;
  }
  Reset();
  Ground(ch, false, out);
}

void KeyDecoder::InSs3(char32_t ch, Output& out) {
  if (IsSs3Parameter(ch)) {
    AppendMatchesKeyString(ch, out);
    return;
  }
  if (IsPrintableAscii(ch)) {
    if (!AppendMatchesKeyString(ch, out)) {
      Finish(sequenceOverflow_ ? std::nullopt : Ss3Key(Body(), static_cast<std::uint8_t>(ch)), out);
    }
    return;
  }
  Reset();
  Ground(ch, false, out);
}

void KeyDecoder::InString(char32_t ch, Output& out) {
  switch (ch) {
    case Bell:
    case C1St:
    case Cancel:
    case Substitute:
      Reset();
      return;
    case Escape:
      state_ = State::StringEscape;
      return;
    case CtrlC:
      Reset();
      Ground(ch, false, out);  // the way out stays open
      return;
    default:
      return;
  }
}

void KeyDecoder::InStringEscape(char32_t ch, Output& out) {
  if (ch == '\\') {
    Reset();
    return;
  }
  // The string ends unterminated; the ESC starts what follows.
  Begin(State::Escape, Escape);
  InEscape(ch, out);
}

void KeyDecoder::Control(char32_t ch, bool afterCarriageReturn, Output& out) {
  if (ch == LineFeed && afterCarriageReturn) {
    return;  // CR LF is one Enter
  }
  if (ch == CarriageReturn) {
    afterCarriageReturn_ = true;
  }
  for (const KeyString& key : keys_) {
    if (key.bytes[0] != 0 && key.bytes[1] == 0 && static_cast<std::uint8_t>(key.bytes[0]) == ch) {
      out.Put(key.key);
      return;
    }
  }
  if (std::optional<KeyEvent> key = ControlKey(ch)) {
    out.Put(*key);
  }
}

void KeyDecoder::Begin(State state, std::uint8_t introducer) {
  Reset();
  state_ = state;
  if (state != State::String) {
    sequence_[0] = introducer;
    sequenceLength_ = 1;
    introducerLength_ = 1;
  }
}

bool KeyDecoder::AppendMatchesKeyString(char32_t ch, Output& out) {
  if (sequenceLength_ == sequence_.size()) {
    sequenceOverflow_ = true;
    return false;
  }
  sequence_[sequenceLength_++] = static_cast<std::uint8_t>(ch);
  if (sequenceOverflow_) {
    return false;
  }
  for (const KeyString& key : keys_) {
    if (IsKeyString(key.bytes)) {
      Finish(key.key, out);
      return true;
    }
  }
  return false;
}

bool KeyDecoder::IsKeyString(const char* bytes) const {
  for (std::size_t i = 0; i < sequenceLength_; ++i) {
    if (bytes[i] == 0 || static_cast<std::uint8_t>(bytes[i]) != sequence_[i]) {
      return false;
    }
  }
  return bytes[sequenceLength_] == 0;
}

void KeyDecoder::Finish(std::optional<KeyEvent> key, Output& out) {
  Reset();
  if (key) {
    out.Put(*key);
  }
}

void KeyDecoder::Settle(Output& out) {
  if (utf8_.Unfinished()) {
    utf8_.BreakOff();
    if (encoding_.kind == InputEncoding::Kind::Utf8ElseLatin1) {
      for (std::uint8_t broken : utf8_.Broken()) {
        Unit(broken, out);
      }
    }
  }
  Reset();  // a lone ESC, and an unfinished sequence whole
}

void KeyDecoder::Reset() {
  state_ = State::Ground;
  sequenceLength_ = 0;
  introducerLength_ = 0;
  sequenceOverflow_ = false;
}

bool KeyDecoder::Pending() const { return state_ != State::Ground || utf8_.Unfinished(); }

bool KeyDecoder::SingleNumberSoFar() const {
  std::span<const std::uint8_t> body(sequence_.data() + introducerLength_,
                                     sequenceLength_ - introducerLength_);
  if (sequenceOverflow_ || body.empty()) {
    return false;
  }
  for (std::uint8_t byte : body) {
    if (byte < '0' || byte > '9') {
      return false;
    }
  }
  return true;
}

// Between the introducer and the final byte, which is the last one kept.
std::span<const std::uint8_t> KeyDecoder::Body() const {
  return {sequence_.data() + introducerLength_, sequenceLength_ - introducerLength_ - 1};
}

}  // namespace console
