#include "e2e/harness/input_noise.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace e2e {

bool AllowedIdByte(std::uint8_t b) {
  return (b >= 0x20 && b <= 0x60) || (b >= 0x7B && b <= 0x7E) || b == 0x8E || b == 0x99 ||
         b == 0x9A || b == 0xE1;
}

::testing::AssertionResult WellFormedIdFile(const std::string& bytes) {
  if (bytes.size() != 136) {
    return ::testing::AssertionFailure() << "size " << bytes.size();
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::size_t column = i % 34;
    auto b = static_cast<std::uint8_t>(bytes[i]);
    bool good = column < 32 ? AllowedIdByte(b) : b == (column == 32 ? 0x0D : 0x0A);
    if (!good) {
      return ::testing::AssertionFailure() << "byte " << i << " is 0x" << std::hex << int{b};
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<std::uint64_t> TestSeeds(std::initializer_list<std::uint64_t> fixed) {
  std::vector<std::uint64_t> seeds(fixed);
  const char* given = std::getenv("PELU_TEST_SEED");
  if (given == nullptr || *given == '\0') {
    return seeds;
  }
  if (std::string_view(given) == "random") {
    seeds.push_back((static_cast<std::uint64_t>(std::random_device{}()) << 32) |
                    std::random_device{}());
  } else if (std::uint64_t seed = std::strtoull(given, nullptr, 10);
             std::find(seeds.begin(), seeds.end(), seed) == seeds.end()) {
    seeds.push_back(seed);
  }
  return seeds;
}

std::string SeedName(const ::testing::TestParamInfo<std::uint64_t>& info) {
  return "Seed" + std::to_string(info.param);
}

std::string SeedTrace(std::uint64_t seed) {
  return "seed " + std::to_string(seed) + " (again with PELU_TEST_SEED=" + std::to_string(seed) +
         ")";
}

std::string SequenceNoise::Next() {
  switch (Below(6)) {
    case 0:
    case 1:
      return Key();
    case 2:
      return Report();
    case 3:
      return String();
    case 4:
      return UnknownCsi();
    default: {
      // Alt with a key: ESC before it; Alt-Backspace.
      std::string key = Below(4) == 0 ? "\x7f" : Key();
      return key[0] == '\x9b' || key[0] == '\x8f' ? key : "\033" + key;
    }
  }
}

std::string SequenceNoise::Cut() {
  std::string whole = Next();
  return whole.substr(0, 1 + Below(whole.size() - 1));
}

std::string SequenceNoise::Key() {
  // The ~ keys: Home, Insert, Delete, End, PgUp, PgDn, the rxvt Home and End, F1-F20.
  static constexpr int Tilde[] = {1,  2,  3,  4,  5,  6,  7,  8,  11, 12, 13, 14, 15, 17,
                                  18, 19, 20, 21, 23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  switch (Below(6)) {
    case 0:  // cursor keys, Home, End, keypad 5; xterm's modified forms
      return Csi() + (Below(2) == 0 ? "" : "1;" + Modifier()) + OneOf("ABCDHFE");
    case 1:
      return Csi() + std::to_string(Tilde[Below(std::size(Tilde))]) +
             (Below(2) == 0 ? "" : ";" + Modifier()) + "~";
    case 2:  // application mode, F1-F4, older xterms' modified forms
      return Ss3() + (Below(3) == 0 ? Modifier() : "") + OneOf("ABCDHFPQRS");
    case 3:  // rxvt's modified keys
      return std::string("\033[") + OneOf("235678") + OneOf("^$@");
    case 4:
      return Below(2) == 0 ? std::string("\033[") + OneOf("abcd")
                           : std::string("\033O") + OneOf("abcd");
    default:  // the Linux console's F1-F5
      return std::string("\033[[") + OneOf("ABCDE");
  }
}

std::string SequenceNoise::Report() {
  switch (Below(10)) {
    case 0:  // cursor position
      return Csi() + Number(200) + ";" + Number(300) + "R";
    case 1:  // device attributes
      return Csi() + "?" + Number(64) + ";" + Number(30) + "c";
    case 2:
      return Csi() + ">" + Number(99) + ";" + Number(9999) + ";" + Number(9) + "c";
    case 3:  // a mode
      return Csi() + "?" + Number(9999) + ";" + Number(4) + "$y";
    case 4:  // focus in, out
      return Csi() + OneOf("IO");
    case 5:  // a mouse button
      return Csi() + "<" + Number(127) + ";" + Number(300) + ";" + Number(300) + OneOf("Mm");
    case 6:  // urxvt's mouse report
      return Csi() + Number(127) + ";" + Number(300) + ";" + Number(300) + "M";
    case 7: {  // X10's, its values as bytes or as UTF-8 (mode 1005)
      std::string report = Csi() + "M";
      for (int field = 0; field < 3; ++field) {
        if (Below(2) == 0) {
          report += static_cast<char>(0x20 + Below(0x60));
        } else {
          auto value = 0x80 + Below(0x780);
          report += static_cast<char>(0xC0 | (value >> 6));
          report += static_cast<char>(0x80 | (value & 0x3F));
        }
      }
      return report;
    }
    case 8: {  // a key's release in kitty's protocol
      constexpr const char* Releases[] = {"97;1:3u", "13;1:3u", "99;5:3u", "1;1:3D", "3;1:3~"};
      return Csi() + Releases[Below(5)];
    }
    default:  // an empty paste
      return Csi() + "200~" + Csi() + "201~";
  }
}

std::string SequenceNoise::String() {
  constexpr std::string_view Letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789;: ";
  std::string text;
  for (auto n = Below(40); n > 0; --n) {
    text += OneOf(Letters);
  }
  bool eightBit = eightBit_ && Below(2) == 0;
  std::string end = eightBit && Below(2) == 0 ? "\x9c" : "\033\\";
  switch (Below(4)) {
    case 0:  // OSC, a title or a colour reply: ended by BEL or ST
      return (eightBit ? "\x9d" : "\033]") + Number(119) + ";" + text +
             (Below(2) == 0 ? "\a" : end);
    case 1:
      return (eightBit ? "\x90" : "\033P") + text + end;
    case 2:
      return (eightBit ? "\x9f" : "\033_") + text + end;
    default:
      return (eightBit ? "\x9e" : "\033^") + text + end;
  }
}

// Not the console's ESC [ [ x, nor the three raw bytes after ESC [ M, nor the keys of the
// ~ and u forms, which may stand for characters.
std::string SequenceNoise::UnknownCsi() {
  std::string bytes = Csi();
  bool privateMarker = Below(3) == 0;
  if (privateMarker) {
    bytes += OneOf("?>=<");
  }
  auto parameters = Below(4);
  for (std::uint64_t i = 0; i < parameters; ++i) {
    bytes += (i > 0 ? std::string(1, OneOf(";:")) : "") + Number(999);
  }
  if ((privateMarker || parameters >= 2) && Below(3) == 0) {
    bytes += OneOf(" $");  // an intermediate; rxvt's keys end with $ after one number
  }
  for (;;) {
    char last = static_cast<char>(0x40 + Below(0x3F));
    if (last != '[' && last != 'u' && last != '~' && (last != 'M' || parameters > 0)) {
      return bytes + last;
    }
  }
}

std::string Noise::Chunk() {
  switch (Below(9)) {
    case 0:
      return Controls();
    case 1:
      return BrokenEscapes();
    case 2:
      return InvalidUtf8();
    case 3:
      return HighBytes();
    case 4:
      return Text();
    case 5:
      return Paste();
    case 6:
      return Sequences();
    default:
      return AnyBytes();
  }
}

std::uint8_t Noise::Byte(int from, int to) {
  for (;;) {
    auto b = static_cast<std::uint8_t>(from + static_cast<int>(Below(to - from + 1)));
    if (!Forbidden(b)) {
      return b;
    }
  }
}

std::string Noise::Repeat(int count, std::uint8_t (Noise::*one)()) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    bytes += static_cast<char>((this->*one)());
  }
  return bytes;
}

// Whole and cut sequences of every family, Alt with any character, one after another.
std::string Noise::Sequences() {
  std::string bytes;
  for (int n = Count(30); n > 0; --n) {
    switch (Below(4)) {
      case 0:
        bytes += sequences_.Cut();
        break;
      case 1:
        bytes += std::string("\033") + static_cast<char>(Printable());
        break;
      default:
        bytes += sequences_.Next();
        break;
    }
  }
  return bytes;
}

std::string Noise::BrokenEscapes() {
  std::string bytes;
  for (int n = Count(12); n > 0; --n) {
    switch (Below(9)) {
      case 0:
        bytes += "\x1b";
        break;
      case 1:
        bytes += "\x1b[";
        break;
      case 2:
        bytes += "\x1b[" + Digits() + ";" + Digits();
        break;
      // Any final byte: known keys, unknown ones, screen commands a terminal never sends.
      case 3:
        bytes += "\x1b[" + Digits() + static_cast<char>(Byte(0x40, 0x7E));
        break;
      // Keypad and cursor keys in application mode, but not the keypad Enter (ESC O M).
      case 4:
        bytes += std::string("\x1bO") + "ABCDHFPQRSpqrstuvwxy"[Below(20)];
        break;
      case 5:
        bytes += "\x1b\x1b";
        break;
      case 6:
        bytes += "\x1b]0;" + Text();
        break;  // never terminated
      case 7:
        bytes += "\x1b[" + std::string(Count(300), '9');
        break;
      default:
        bytes += "\x1b[<" + Digits() + ";" + Digits() + ";" + Digits();
        break;
    }
    if (Below(3) == 0) {
      bytes += static_cast<char>(Printable());
    }
  }
  return bytes;
}

std::string Noise::InvalidUtf8() {
  static const char* const pieces[] = {
      "\x80", "\xBF",         "\xC0\xAF",         "\xC1\xBF", "\xE2\x94",
      "\xE2", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5\x80", "\xFE",
      "\xFF", "\xC3",         "\xE0\x80\x80",     "\xF0\x9F", "\xF8\x88\x80\x80\x80",
  };
  std::string bytes;
  for (int n = Count(40); n > 0; --n) {
    bytes += pieces[Below(std::size(pieces))];
    if (Below(2) == 0) {
      bytes += static_cast<char>(Printable());
    }
  }
  return bytes;
}

// Valid text, with letters the form takes and many it does not.
std::string Noise::Text() {
  static const char* const pieces[] = {
      "a",
      "Z",
      " ",
      "7",
      "~",
      "`",
      "\xC3\xA4",
      "\xC3\xB6",
      "\xC3\x9F",
      "\xC3\x84",
      "\xC3\xA9",
      "\xE2\x82\xAC",
      "\xE2\x96\x88",
      "\xF0\x9F\x98\x80",
      "\xE4\xB8\xAD",
      "e\xCC\x81",
      "\xC2\xA0",
      "\xE2\x80\x8B",
      "\xEF\xBF\xBD",
      "\xC2\x85",
  };
  std::string bytes;
  for (int n = Count(80); n > 0; --n) {
    bytes += pieces[Below(std::size(pieces))];
  }
  return bytes;
}

}  // namespace e2e
