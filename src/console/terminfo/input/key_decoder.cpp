#include "console/terminfo/input/key_decoder.h"

namespace console {

KeyDecoder::KeyDecoder(const InputEncoding& encoding, std::span<const KeyString> keys)
    : encoding_(encoding), keys_(keys) {}

std::size_t KeyDecoder::Feed(std::span<const std::uint8_t> bytes, Millis now, KeyEvent* out) {
  Output output{out};
  if (bytes.empty()) {
    return 0;
  }
  if (std::optional<Millis> deadline = Deadline(); deadline && now >= *deadline) {
    Settle(output);
  }
  if (now - lastArrival_ > ReplyGapMs) {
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
  bool firstGap = state_ == State::Escape;
  return lastArrival_ + (firstGap ? EscapeGapMs : ReplyGapMs) + 1;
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
  if (state_ == State::MouseX10) {
    MouseByte(byte, out);
    return;
  }
  if (byte < 0x80 && !utf8_.Unfinished()) {
    Unit(byte, out);
    return;
  }
  for (;;) {
    switch (utf8_.Step(byte)) {
      case Utf8Step::Result::Character:
        utf8Seen_ =
            utf8Seen_ || (encoding_.kind != InputEncoding::Kind::Utf8 && utf8_.Character() >= 0x80);
        Unit(utf8_.Character(), out);
        return;
      case Utf8Step::Result::Incomplete:
        return;
      case Utf8Step::Result::Stray:
        if (InKeySequence()) {
          Reset();  // a byte that forms no UTF-8 ends a key's sequence, and goes with it
          return;
        }
        EightBit(byte, out);
        return;
      case Utf8Step::Result::BrokenOff:
        if (InKeySequence()) {
          Reset();
        } else {
          for (std::uint8_t broken : utf8_.Broken()) {
            EightBit(broken, out);
          }
        }
        break;  // and the byte again, which may start a character of its own
    }
  }
}

std::optional<char32_t> EightBitCharacter(const InputEncoding& encoding, std::uint8_t byte) {
  switch (encoding.kind) {
    case InputEncoding::Kind::Utf8:
      break;
    case InputEncoding::Kind::Utf8ElseLatin1:
      return byte;
    case InputEncoding::Kind::SingleByte:
      if (char32_t ch = encoding.singleByte[byte]; ch != 0) {
        return ch;
      }
      break;
  }
  return std::nullopt;
}

void KeyDecoder::EightBit(std::uint8_t byte, Output& out) {
  if (std::optional<char32_t> ch = EightBitCharacter(encoding_, byte)) {
    Unit(*ch, out);
  }
}

void KeyDecoder::Unit(char32_t ch, Output& out) {
  Push(ch);
  Drain(out);
}

void KeyDecoder::Push(char32_t ch) {
  if (replayLength_ < replay_.size()) {
    replay_[replayLength_++] = ch;
  }
}

void KeyDecoder::Drain(Output& out) {
  while (replayLength_ > 0) {
    Step(replay_[--replayLength_], out);
  }
}

// The sequence can be no reply: its characters are read again as the keys they are. Its
// ESC and introducer came within the first gap (else the ESC was settled alone), so they
// were Alt with that character: nothing, as on the PC. reread, which ended it, comes last.
void KeyDecoder::GiveUp(std::optional<char32_t> reread) {
  if (reread) {
    Push(*reread);
  }
  if (!keptOverflow_) {
    for (std::size_t i = keptLength_; i > introducerLength_; --i) {
      Push(kept_[i - 1]);
    }
  }
  Reset();
}

// Each round settles a broken character or gives up a sequence, which leaves fewer
// characters kept than before, so the loop ends.
void KeyDecoder::Settle(Output& out) {
  while (Pending()) {
    if (utf8_.Unfinished()) {
      utf8_.BreakOff();
      if (InKeySequence()) {
        Reset();
        continue;
      }
      for (std::uint8_t broken : utf8_.Broken()) {
        EightBit(broken, out);
      }
    } else if (state_ == State::Escape) {
      Reset();  // Esc: no key of the program's
    } else if (state_ == State::MouseX10 && mouseLead_ && mouseFieldsLeft_ == 1) {
      Finish(std::nullopt, out);  // whole, its last field a plain byte
    } else {
      GiveUp(std::nullopt);
      Drain(out);
    }
  }
}

void KeyDecoder::Reset() {
  state_ = State::Ground;
  altPrefix_ = false;
  keptLength_ = 0;
  introducerLength_ = 0;
  keptOverflow_ = false;
  mouseFieldsLeft_ = 0;
  mouseLead_ = false;
}

bool KeyDecoder::Pending() const { return state_ != State::Ground || utf8_.Unfinished(); }

bool KeyDecoder::InKeySequence() const {
  return state_ == State::Escape || state_ == State::Csi || state_ == State::LinuxFunction ||
         state_ == State::Ss3;
}

// "row;column" of a CSI ... R, for row 2 or lower.
std::optional<CursorReport> KeyDecoder::ReportIn(std::span<const char32_t> body) const {
  if (keptOverflow_ || introducerLength_ == 0) {
    return std::nullopt;
  }
  constexpr int Largest = 10000;  // more rows or columns than any terminal has
  int numbers[2] = {0, 0};
  int index = 0;
  bool digits = false;
  for (char32_t ch : body) {
    if (ch == ';' && index == 0 && digits) {
      index = 1;
      digits = false;
    } else if (ch >= '0' && ch <= '9' && numbers[index] < Largest) {
      numbers[index] = (numbers[index] * 10) + static_cast<int>(ch - '0');
      digits = true;
    } else {
      return std::nullopt;
    }
  }
  if (index != 1 || !digits || numbers[0] < 2) {
    return std::nullopt;
  }
  return CursorReport{numbers[0], numbers[1]};
}

bool KeyDecoder::TakeUtf8Seen() {
  bool seen = utf8Seen_;
  utf8Seen_ = false;
  return seen;
}

std::optional<CursorReport> KeyDecoder::TakeCursorReport() {
  std::optional<CursorReport> report = report_;
  report_.reset();
  return report;
}

}  // namespace console
