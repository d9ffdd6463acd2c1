#include "console/combining_marks.h"
#include "console/control_chars.h"
#include "console/terminfo/input/key_decoder.h"
#include "console/terminfo/input/key_parameters.h"
#include "console/terminfo/input/key_tables.h"

// The decoder's states: what each character means in the sequence under way.
namespace console {
namespace {

constexpr char32_t C1Dcs = 0x90;
constexpr char32_t C1Ss3 = 0x8F;
constexpr char32_t C1Sos = 0x98;
constexpr char32_t C1Csi = 0x9B;
constexpr char32_t C1St = 0x9C;
constexpr char32_t C1Osc = 0x9D;
constexpr char32_t C1Pm = 0x9E;
constexpr char32_t C1Apc = 0x9F;

bool IsC1(char32_t ch) { return ch >= 0x80 && ch <= 0x9F; }
bool IsPrintableAscii(char32_t ch) { return ch >= 0x20 && ch <= 0x7E; }
// Parameter (0x30-0x3F) and intermediate (0x20-0x2F) bytes.
bool IsInsideCsi(char32_t ch) { return ch >= 0x20 && ch <= 0x3F; }
bool IsSs3Parameter(char32_t ch) { return ch >= 0x30 && ch <= 0x3F; }
// No reply holds a C0 control other than its end, nor DEL.
bool EndsAnyReply(char32_t ch) { return ch < 0x20 || ch == DeleteChar; }
// A first byte of a two-byte UTF-8 character, as a mouse coordinate may be.
bool IsTwoByteLead(std::uint8_t byte) { return byte >= 0xC2 && byte <= 0xDF; }
bool IsContinuation(std::uint8_t byte) { return byte >= 0x80 && byte <= 0xBF; }

}  // namespace

// X10 and normal mouse reports: ESC [ M and three bytes of 32 plus a value, or, with
// xterm's mode 1005, a UTF-8 character for each value past 95. A byte that starts a
// two-byte character and one that continues it are taken for such a character; plain
// reports of that form would need a terminal wider than 160 columns.
void KeyDecoder::MouseByte(std::uint8_t byte, Output& out) {
  if (mouseLead_) {
    mouseLead_ = false;
    if (IsContinuation(byte)) {
      MouseFieldDone(out);
      return;
    }
    MouseFieldDone(out);  // the lead was a plain field of its own
    if (state_ != State::MouseX10) {
      Byte(byte, out);
      return;
    }
  }
  if (byte < 0x20) {
    // No report; of what it kept, only ASCII is read again.
    GiveUp(std::nullopt);
    Drain(out);
    Byte(byte, out);
    return;
  }
  if (byte < 0x80) {
    Keep(byte);
  }
  if (IsTwoByteLead(byte)) {
    mouseLead_ = true;
    return;
  }
  MouseFieldDone(out);
}

void KeyDecoder::MouseFieldDone(Output& out) {
  if (--mouseFieldsLeft_ == 0) {
    Finish(std::nullopt, out);
  }
}

void KeyDecoder::Step(char32_t ch, Output& out) {
  bool afterCarriageReturn = afterCarriageReturn_;
  afterCarriageReturn_ = false;
  switch (state_) {
    case State::Ground:
      Ground(ch, afterCarriageReturn, out);
      return;
    case State::Escape:
      InEscape(ch, out);
      break;
    case State::Csi:
      InCsi(ch, out);
      break;
    case State::LinuxFunction:
      InLinuxFunction(ch, out);
      break;
    case State::Ss3:
      InSs3(ch, out);
      break;
    case State::String:
      InString(ch);
      break;
    case State::StringEscape:
      InStringEscape(ch);
      break;
    case State::MouseX10:
      break;  // its bytes go to MouseByte
  }
  out.base = 0;
}

void KeyDecoder::Ground(char32_t ch, bool afterCarriageReturn, Output& out) {
  char32_t base = out.base;
  out.base = 0;
  if (IsPrintableAscii(ch)) {
    out.Put(KeyEvent{KeyEvent::Kind::Character, static_cast<std::uint8_t>(ch)});
    if (WithDiaeresis(ch) != 0) {
      out.base = ch;
    }
    return;
  }
  if (ch == Escape) {
    Begin(State::Escape, Escape);
    return;
  }
  if (EndsAnyReply(ch)) {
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
      case C1Sos:
      case C1Pm:
      case C1Apc:
        Begin(State::String, ch);
        return;
      default:
        return;  // no key, and a string terminator out of place
    }
  }
  if (ch == CombiningDiaeresis && base != 0) {
    // The umlaut replaces its letter, which this burst has not handed out yet.
    if (std::optional<KeyEvent> key = CharacterKey(WithDiaeresis(base))) {
      out.next[out.count - 1] = *key;
    }
    return;
  }
  if (std::optional<KeyEvent> key = CharacterKey(ch)) {
    out.Put(*key);
  }
}

// ESC or a C1 control cannot go on with a key's sequence: what it took is dropped, and
// nothing is typed from it; an ESC begins the next sequence, a C1 control goes too.
bool KeyDecoder::BrokenBy(char32_t ch) {
  if (ch != Escape && !IsC1(ch)) {
    return false;
  }
  Reset();
  if (ch == Escape) {
    Begin(State::Escape, Escape);
  }
  return true;
}

void KeyDecoder::InEscape(char32_t ch, Output& out) {
  if (ch == Escape) {
    Begin(State::Escape, Escape);
    altPrefix_ = true;  // rxvt's Alt with a key's sequence
    return;
  }
  if (BrokenBy(ch)) {
    return;
  }
  if (!IsPrintableAscii(ch)) {
    Reset();
    if (ch < 0x80) {
      // Alt with a control is that control; Alt-Backspace has a code of its own.
      std::size_t before = out.count;
      Ground(ch, false, out);
      if (out.count > before) {
        out.next[out.count - 1] = WithModifiers(out.next[out.count - 1], ModifierAlt);
      }
    }
    return;  // Alt with a character beyond ASCII: nothing, as on the PC
  }
  if (AppendMatchesKeyString(ch, out)) {
    return;
  }
  switch (ch) {
    case '[':
      state_ = State::Csi;
      introducerLength_ = keptLength_;
      return;
    case 'O':
      state_ = State::Ss3;
      introducerLength_ = keptLength_;
      return;
    case ']':
    case 'P':
    case 'X':
    case '_':
    case '^':
      state_ = State::String;
      introducerLength_ = keptLength_;
      return;
    default:
      Reset();
      if (std::optional<KeyEvent> key = AltKey(ch)) {
        out.Put(*key);
      }
      return;
  }
}

void KeyDecoder::InCsi(char32_t ch, Output& out) {
  if (BrokenBy(ch)) {
    return;
  }
  bool atStart = keptLength_ == introducerLength_;
  // rxvt ends Shift with a key's number by $, elsewhere an intermediate byte.
  bool rxvtShift = ch == '$' && SingleNumberSoFar();
  if (IsInsideCsi(ch) && !rxvtShift) {
    AppendMatchesKeyString(ch, out);
    return;
  }
  if (!IsPrintableAscii(ch)) {
    GiveUp(ch);
    return;
  }
  if (AppendMatchesKeyString(ch, out)) {
    return;
  }
  if (atStart && ch == '[') {
    state_ = State::LinuxFunction;
  } else if (atStart && ch == 'M') {
    state_ = State::MouseX10;
    mouseFieldsLeft_ = MouseFields;
  } else if (std::optional<CursorReport> report = ch == 'R' ? ReportIn(Body()) : std::nullopt) {
    report_ = report;
    Finish(std::nullopt, out);
  } else {
    Finish(keptOverflow_ ? std::nullopt : CsiKey(Body(), ch), out);
  }
}

void KeyDecoder::InLinuxFunction(char32_t ch, Output& out) {
  if (BrokenBy(ch)) {
    return;
  }
  if (!IsPrintableAscii(ch)) {
    GiveUp(ch);
    return;
  }
  if (!AppendMatchesKeyString(ch, out)) {
    Finish(LinuxFunctionKey(ch), out);
  }
}

void KeyDecoder::InSs3(char32_t ch, Output& out) {
  if (BrokenBy(ch)) {
    return;
  }
  if (!IsPrintableAscii(ch)) {
    GiveUp(ch);
    return;
  }
  if (AppendMatchesKeyString(ch, out) || IsSs3Parameter(ch)) {
    return;
  }
  Finish(keptOverflow_ ? std::nullopt : Ss3Key(Body(), ch), out);
}

void KeyDecoder::InString(char32_t ch) {
  if (ch == Bell || ch == C1St) {
    Reset();
    return;
  }
  if (ch != Escape && EndsAnyReply(ch)) {
    GiveUp(ch);
    return;
  }
  Keep(ch);
  if (ch == Escape) {
    state_ = State::StringEscape;
  }
}

void KeyDecoder::InStringEscape(char32_t ch) {
  if (ch == '\\') {
    Reset();
    return;
  }
  // No ST: the string was none, and the ESC starts what follows.
  bool escapeLost = keptOverflow_;
  GiveUp(ch);
  if (escapeLost) {
    Push(Escape);
  }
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

void KeyDecoder::Begin(State state, char32_t introducer) {
  Reset();
  state_ = state;
  kept_[0] = introducer;
  keptLength_ = 1;
  introducerLength_ = 1;
}

void KeyDecoder::Keep(char32_t ch) {
  if (keptLength_ == kept_.size()) {
    keptOverflow_ = true;
    return;
  }
  kept_[keptLength_++] = ch;
}

bool KeyDecoder::AppendMatchesKeyString(char32_t ch, Output& out) {
  Keep(ch);
  if (keptOverflow_) {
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
  for (std::size_t i = 0; i < keptLength_; ++i) {
    if (bytes[i] == 0 || static_cast<std::uint8_t>(bytes[i]) != kept_[i]) {
      return false;
    }
  }
  return bytes[keptLength_] == 0;
}

void KeyDecoder::Finish(std::optional<KeyEvent> key, Output& out) {
  bool alt = altPrefix_;
  Reset();
  if (key) {
    out.Put(alt ? WithModifiers(*key, ModifierAlt) : *key);
  }
}

bool KeyDecoder::SingleNumberSoFar() const {
  if (keptOverflow_ || keptLength_ == introducerLength_) {
    return false;
  }
  for (std::size_t i = introducerLength_; i < keptLength_; ++i) {
    if (kept_[i] < '0' || kept_[i] > '9') {
      return false;
    }
  }
  return true;
}

// Between the introducer and the final byte, which is the last one kept.
std::span<const char32_t> KeyDecoder::Body() const {
  return {kept_.data() + introducerLength_, keptLength_ - introducerLength_ - 1};
}

}  // namespace console
