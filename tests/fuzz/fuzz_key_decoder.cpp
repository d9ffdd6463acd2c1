// Drives the key decoder with arbitrary bytes, cuts and gaps, and traps where it breaks
// one of its promises: a reply or report that arrives whole within the gaps types no
// character; input cut anywhere, its parts within the gap that what is pending waits
// with, decodes as it does whole; and the work per byte is bounded.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "console/terminfo/input/key_decoder.h"
#include "fuzz_check.h"
#include "support/key_decoding.h"

namespace {

using console::KeyDecoder;
using console::Millis;

constexpr EncodingKind Encodings[] = {EncodingKind::Utf8, EncodingKind::Latin1Fallback,
                                      EncodingKind::Latin1Locale, EncodingKind::Cp1252Locale};

KeyDecoder Decoder(EncodingKind encoding) {
  return {MakeEncoding(encoding), KeyStringsOf(KeyStrings::Xterm)};
}

// The last moment at which what is pending still waits for more.
Millis EndOfGap(const KeyDecoder& decoder, Millis now) {
  std::optional<Millis> deadline = decoder.Deadline();
  return deadline ? *deadline - 1 : now + console::ReplyGapMs;
}

// Feeds bytes in random parts, each within the gap of what the part before left pending,
// with wake-ups before the deadline between them.
std::string FeedCut(KeyDecoder& decoder, const std::string& bytes, std::minstd_rand& random) {
  std::string keys;
  Millis now = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t length = 1 + random() % (random() % 2 == 0 ? 4 : 200);
    keys += FeedText(decoder, std::string_view(bytes).substr(at, length), now);
    at += length;
    Millis most = EndOfGap(decoder, now) - now;
    Millis gap = random() % 3 == 0 ? most : static_cast<Millis>(random() % (most + 1));
    if (random() % 3 == 0) {
      keys += ExpireText(decoder, now + gap);
    }
    now += gap;
  }
  return keys + ExpireAtDeadline(decoder);
}

std::string Whole(EncodingKind encoding, const std::string& bytes) {
  KeyDecoder decoder = Decoder(encoding);
  return FeedText(decoder, bytes, 0) + ExpireAtDeadline(decoder);
}

// A reply or report of the terminal's, from the fuzzer's choices: none of its bytes is a
// key.
std::string Reply(FuzzedDataProvider& in, bool eightBit) {
  auto text = [&in](const char* alphabet, std::size_t most) {
    std::string chosen;
    std::size_t size = std::char_traits<char>::length(alphabet);
    for (auto i = in.ConsumeIntegralInRange<std::size_t>(0, most); i > 0; --i) {
      chosen += alphabet[in.ConsumeIntegralInRange<std::size_t>(0, size - 1)];
    }
    return chosen;
  };
  std::string csi = eightBit && in.ConsumeBool() ? "\x9b" : "\x1b[";
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:  // a private marker: no key's
      return csi + text("<=>?", 1).append(1, '?') + text("0123456789;:", 16) +
             static_cast<char>(in.ConsumeIntegralInRange(0x40, 0x7E));
    case 1:  // an intermediate byte: no key's either ($ after a number is rxvt's Shift)
      return csi + text("0123456789;", 12) + text(" !\"#%&'()*+,-./", 2).append(1, ' ') +
             static_cast<char>(in.ConsumeIntegralInRange(0x40, 0x7E));
    case 2: {  // a string: title, colour, DCS reply, APC, PM, SOS
      std::string body = text("0123456789;:/?abcxyzABC +=.$", 40);
      if (in.ConsumeBool()) {
        body += "\xc3\xbc\xe2\x82\xac";  // UTF-8 in a title
      }
      std::string start = std::string("\x1b") + "]P_^X"[in.ConsumeIntegralInRange(0, 4)];
      std::string end = in.ConsumeBool() ? "\x1b\\" : "\x07";
      return start + body + end;
    }
    case 3: {  // SGR and urxvt mouse
      std::string numbers = std::to_string(in.ConsumeIntegralInRange(0, 127)) + ";" +
                            std::to_string(in.ConsumeIntegralInRange(1, 999)) + ";" +
                            std::to_string(in.ConsumeIntegralInRange(1, 999));
      return in.ConsumeBool() ? csi + "<" + numbers + (in.ConsumeBool() ? "M" : "m")
                              : csi + numbers + "M";
    }
    default: {  // X10, with each value as a byte or, past 95, as UTF-8 (mode 1005)
      std::string report = csi + "M";
      bool utf8 = in.ConsumeBool();
      for (int field = 0; field < 3; ++field) {
        int value = 32 + in.ConsumeIntegralInRange(0, utf8 ? 2015 : 223);
        if (value < 0x80 || !utf8) {
          // A plain byte that starts UTF-8 takes no continuation after it; the last
          // is none, lest it take the next byte.
          bool lead = value >= 0xC2 && value <= 0xDF;
          if (lead && field == 2) {
            value = 0xE0;
          }
          report += static_cast<char>(value);
          if (lead && field < 2) {
            report += static_cast<char>(32 + in.ConsumeIntegralInRange(0, 95));
            ++field;
          }
        } else {
          report += static_cast<char>(0xC0 | (value >> 6));
          report += static_cast<char>(0x80 | (value & 0x3F));
        }
      }
      return report;
    }
  }
}

struct Typed {
  const char* bytes;
  const char* keys;
};
constexpr Typed TypedKeys[] = {{"A", "A"},          {"z", "z"},           {"7", "7"},
                               {" ", " "},          {"\r", "<Enter>"},    {"\t", "<Tab>"},
                               {"\x7f", "<BS>"},    {"\xc3\xa4", "{84}"}, {"\xc3\x9f", "{E1}"},
                               {"\x1b[D", "<Left>"}};

// Replies among typed keys, fed cut: exactly the typed keys come out.
void CheckReplies(FuzzedDataProvider& in, EncodingKind encoding) {
  bool eightBit = encoding != EncodingKind::Utf8 && encoding != EncodingKind::Cp1252Locale;
  std::string bytes;
  std::string expected;
  while (in.remaining_bytes() > 0) {
    if (in.ConsumeBool()) {
      std::string reply = Reply(in, eightBit);
      CHECK(Whole(encoding, reply).empty());
      bytes += reply;
    } else {
      const Typed& typed = TypedKeys[in.ConsumeIntegralInRange<std::size_t>(
          0, sizeof TypedKeys / sizeof TypedKeys[0] - 1)];
      bytes += typed.bytes;
      expected += typed.keys;
    }
  }
  CHECK(Whole(encoding, bytes) == expected);
  std::minstd_rand random(static_cast<unsigned>(bytes.size()) + 1);
  KeyDecoder decoder = Decoder(encoding);
  CHECK(FeedCut(decoder, bytes, random) == expected);
}

constexpr std::size_t ReadSize = 64;

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Any bytes: cut anywhere within the gaps they decode as whole, and in bounded time.
void CheckCuts(FuzzedDataProvider& in, EncodingKind encoding) {
  auto seed = in.ConsumeIntegral<std::uint32_t>();
  std::string bytes = in.ConsumeRemainingBytesAsString();
  // U+0308 joins its letter only within one burst, which a cut ends; U+0307 is dropped
  // alike and keeps the rest of the input as it was.
  for (std::size_t at = bytes.find("\xcc\x88"); at != std::string::npos;
       at = bytes.find("\xcc\x88", at)) {
    bytes[at + 1] = '\x87';
  }
  std::string whole = Whole(encoding, bytes);
  std::minstd_rand random(seed);
  KeyDecoder decoder = Decoder(encoding);
  CHECK(FeedCut(decoder, bytes, random) == whole);

  if (seed % 64 == 0 && !bytes.empty()) {
    std::string stream;
    while (stream.size() < 8192) {
      stream += bytes;
    }
    KeyDecoder timed = Decoder(encoding);
    std::vector<console::KeyEvent> keys(ReadSize + console::MaxPendingBytes);
    double start = CpuSeconds();
    Millis now = 0;
    for (std::size_t at = 0; at < stream.size(); at += ReadSize) {
      std::string_view part = std::string_view(stream).substr(at, ReadSize);
      timed.Feed({reinterpret_cast<const std::uint8_t*>(part.data()), part.size()}, now,
                 keys.data());
      now = EndOfGap(timed, now);
    }
    double perByte = (CpuSeconds() - start) / static_cast<double>(stream.size());
    CHECK(perByte < 20e-6);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  EncodingKind encoding = Encodings[in.ConsumeIntegralInRange(0, 3)];
  if (in.ConsumeBool()) {
    CheckReplies(in, encoding);
  } else {
    CheckCuts(in, encoding);
  }
  return 0;
}
