#pragma once

// Random terminal input for the reliability tests, and what it may leave in the file.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// A byte the identification lines may hold (code page 437).
bool AllowedIdByte(std::uint8_t b);

// A stored file: four lines of 32 allowed bytes, each with CR LF, nothing else.
::testing::AssertionResult WellFormedIdFile(const std::string& bytes);

// The seeds a random test runs: its fixed ones, kept in its source so that every run
// tries the same, and one more where PELU_TEST_SEED asks for it: a number, or "random"
// for a fresh one. A seed that found a fault joins the fixed ones once it is fixed.
std::vector<std::uint64_t> TestSeeds(std::initializer_list<std::uint64_t> fixed);
// A test's name for a seed, and the line that tells how to run it again.
std::string SeedName(const ::testing::TestParamInfo<std::uint64_t>& info);
std::string SeedTrace(std::uint64_t seed);

// Escape sequences of every family a terminal sends, none of which stands for a character
// or for Enter: cursor and editing keys with and without modifiers in the forms of xterm,
// rxvt and the Linux console, function keys, reports, focus and mouse events, paste
// markers, unknown CSI sequences, OSC, DCS, APC and PM strings, Alt with any of these;
// with eightBit also their C1 forms, which only a locale that is not UTF-8 reads so.
class SequenceNoise {
 public:
  SequenceNoise(std::uint64_t seed, bool eightBit) : random_(seed), eightBit_(eightBit) {}

  // One whole sequence.
  std::string Next();
  // A beginning of one that never ends: whatever comes next cuts it off.
  std::string Cut();
  std::uint64_t Below(std::uint64_t n) { return random_() % n; }

  // Bytes that no sequence here holds: text of these cannot be made of a sequence's bytes.
  static constexpr std::string_view Foreign = "!#%&*+,-./";

 private:
  std::string Key();
  std::string Report();
  std::string String();
  std::string UnknownCsi();
  std::string Number(int most) { return std::to_string(Below(most + 1)); }
  std::string Modifier() { return std::to_string(2 + Below(7)); }
  char OneOf(std::string_view choices) { return choices[Below(choices.size())]; }
  std::string Csi() { return eightBit_ && Below(2) == 0 ? "\x9b" : "\033["; }
  std::string Ss3() { return eightBit_ && Below(2) == 0 ? "\x8f" : "\033O"; }

  std::mt19937_64 random_;
  bool eightBit_;
};

// The byte stream of the random-input test: every kind of thing a terminal, a paste or
// line noise can send, but never Enter (CR, LF) nor Ctrl-C, which the script itself
// sends when it means them.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : random_(seed), sequences_(seed ^ 0x5E0, true) {}

  std::string Chunk();
  std::uint64_t Below(std::uint64_t n) { return random_() % n; }

 private:
  static bool Forbidden(std::uint8_t b) { return b == 0x03 || b == 0x0A || b == 0x0D; }
  std::uint8_t Byte(int from, int to);
  std::string Repeat(int count, std::uint8_t (Noise::*one)());
  std::uint8_t Control() { return Below(6) == 0 ? 0x7F : Byte(0x00, 0x1F); }
  std::uint8_t High() { return Byte(0x80, 0xFF); }
  std::uint8_t Any() { return Byte(0x00, 0xFF); }
  std::uint8_t Printable() { return Byte(0x20, 0x7E); }
  int Count(int most) { return 1 + static_cast<int>(Below(most)); }

  std::string Controls() { return Repeat(Count(60), &Noise::Control); }
  std::string HighBytes() { return Repeat(Count(200), &Noise::High); }
  std::string AnyBytes() { return Repeat(Count(400), &Noise::Any); }
  std::string Paste() { return Repeat(2000 + static_cast<int>(Below(4000)), &Noise::Printable); }
  std::string Digits() { return std::to_string(Below(Below(2) == 0 ? 10 : 4000000000ULL)); }
  std::string BrokenEscapes();
  std::string Sequences();
  std::string InvalidUtf8();
  std::string Text();

  std::mt19937_64 random_;
  SequenceNoise sequences_;
};

}  // namespace e2e
