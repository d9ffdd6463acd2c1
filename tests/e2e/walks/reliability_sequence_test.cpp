// Random escape sequences of every family, cut into writes at random places and now and
// then delayed as a slow link delays them (within the gaps the decoder waits with), typed into a
// line whose text none of their bytes could make: the line keeps its own text or less of it, and
// nothing else.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/form_steps.h"
#include "e2e/harness/input_noise.h"
#include "support/temp_dir.h"

namespace {

using e2e::PtySession;
using e2e::SequenceNoise;
using namespace std::chrono_literals;

struct Decoding {
  const char* locale;
  bool eightBit;  // the C1 forms are sequences only where the locale is not UTF-8
};

void PrintTo(const Decoding& decoding, std::ostream* out) { *out << decoding.locale; }

bool OnlyOwnCharacters(const std::string& field) {
  return field.find_first_not_of(std::string(SequenceNoise::Foreign) + " ") == std::string::npos;
}

std::string Escaped(std::string_view bytes) {
  std::string text;
  char hex[8];
  for (char byte : bytes) {
    auto b = static_cast<unsigned char>(byte);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      text += byte;
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      text += hex;
    }
  }
  return text;
}

// Pauses by time on purpose: shorter than the longest wait for the rest of a sequence, but
// some longer than ncurses' escape delay. After each piece the line must show nothing but its own
// text's characters, also for a moment.
::testing::AssertionResult TypeInRandomPieces(PtySession& s, const std::string& bytes,
                                              SequenceNoise& noise) {
  for (std::size_t at = 0; at < bytes.size();) {
    std::uint64_t roll = noise.Below(100);
    // After a lone ESC only the short pauses: a longer one makes it Esc.
    bool loneEscape = at > 0 && bytes[at - 1] == '\033';
    auto pause = std::chrono::milliseconds(roll < 85 || loneEscape ? 1
                                           : roll < 98             ? 1 + noise.Below(20)
                                                                   : 100 + noise.Below(200));
    s.ReadFor(pause);
    if (!OnlyOwnCharacters(s.Text(30, 18, 32))) {
      std::size_t from = at < 60 ? 0 : at - 60;
      return ::testing::AssertionFailure()
             << "after the bytes ..." << Escaped(std::string_view(bytes).substr(from, at - from))
             << "\n"
             << s.Dump();
    }
    std::size_t piece = 1 + noise.Below(24);
    s.Type(std::string_view(bytes).substr(at, piece));
    at += piece;
  }
  return ::testing::AssertionSuccess();
}

// Deleting is all a sequence may do to the text.
::testing::AssertionResult LeftOf(const std::string& field, const std::string& own) {
  std::size_t at = 0;
  for (char ch : field) {
    at = own.find(ch, at);
    if (at == std::string::npos) {
      return ::testing::AssertionFailure() << "the line holds \"" << field
                                           << "\", which is not what is left of \"" << own << "\"";
    }
    ++at;
  }
  return ::testing::AssertionSuccess();
}

class EscapeSequencesE2e
    : public E2eTest,
      public ::testing::WithParamInterface<std::tuple<Decoding, std::uint64_t>> {};

TEST_P(EscapeSequencesE2e, NoByteOfASequenceReachesTheLineOrTheFile) {
  const Decoding decoding = std::get<0>(GetParam());
  const std::uint64_t seed = std::get<1>(GetParam());
  SCOPED_TRACE(e2e::SeedTrace(seed));
  SequenceNoise noise(seed, decoding.eightBit);
  e2e::SessionOptions options = Options({"INSTALL"});
  options.locale = decoding.locale;
  PtySession& s = Start(options);
  ASSERT_TRUE(e2e::WaitForEditor(s, 1));
  std::string own;
  for (int i = 0; i < 20; ++i) {
    own += SequenceNoise::Foreign[noise.Below(SequenceNoise::Foreign.size())];
  }
  s.Type(own);
  ASSERT_TRUE(s.WaitForText(30, 18, own));

  std::string sequences;
  for (int i = 0; i < 80; ++i) {
    sequences += noise.Next();
  }
  EXPECT_TRUE(TypeInRandomPieces(s, sequences, noise));
  ASSERT_TRUE(s.WaitUntilIdle());  // also past the wait for the rest of the cut sequence
  std::string field = s.Text(30, 18, 32);
  field.erase(field.find_last_not_of(' ') + 1);
  EXPECT_TRUE(LeftOf(field, own)) << s.Dump();

  for (int line = 1; line <= 4; ++line) {
    s.Press(e2e::Key::Enter);
  }
  ASSERT_TRUE(e2e::WaitForConfirmation(s));
  ASSERT_NO_FATAL_FAILURE(e2e::WriteAndWaitForExit(s, false));
  EXPECT_EQ(s.Exit().code, 0);
  std::string stored = FileBytes(WorkDir() / "pelu.ID");
  EXPECT_TRUE(e2e::WellFormedIdFile(stored));
  EXPECT_EQ(stored, e2e::Line(field) + e2e::Line("") + e2e::Line("") + e2e::Line(""));
}

INSTANTIATE_TEST_SUITE_P(Seeds, EscapeSequencesE2e,
                         ::testing::Combine(::testing::Values(Decoding{"C.UTF-8", false},
                                                              Decoding{"C", true}),
                                            ::testing::ValuesIn(e2e::TestSeeds({1, 2, 3}))),
                         [](const auto& info) {
                           std::string locale = std::get<0>(info.param).locale;
                           std::replace(locale.begin(), locale.end(), '.', '_');
                           std::replace(locale.begin(), locale.end(), '-', '_');
                           return locale + "_" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
