// How long the key decoder takes for a paste of 200,000 bytes: in one piece and in the
// reads a terminal gives (4096 bytes), for plain text, umlauts and key sequences.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "console/terminfo/input/key_decoder.h"

namespace {

using console::InputEncoding;
using console::KeyDecoder;
using console::KeyEvent;

constexpr std::size_t PasteBytes = 200'000;
constexpr int Runs = 21;

std::string Repeat(const std::string& piece) {
  std::string text;
  while (text.size() + piece.size() <= PasteBytes) {
    text += piece;
  }
  return text;
}

// The median over the runs, in milliseconds, and the keys of one run.
double Median(const std::string& paste, InputEncoding::Kind kind, std::size_t readSize,
              std::size_t& keys) {
  InputEncoding encoding;
  encoding.kind = kind;
  std::vector<KeyEvent> out(readSize + console::MaxPendingBytes);
  std::vector<double> times;
  for (int run = 0; run < Runs; ++run) {
    KeyDecoder decoder(encoding, {});
    keys = 0;
    auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < paste.size(); at += readSize) {
      std::size_t length = std::min(readSize, paste.size() - at);
      keys += decoder.Feed({reinterpret_cast<const std::uint8_t*>(paste.data()) + at, length}, 0,
                           out.data());
    }
    keys += decoder.Expire(console::ReplyGapMs + 1, out.data());
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  struct Paste {
    const char* name;
    std::string bytes;
    InputEncoding::Kind kind;
  };
  const Paste pastes[] = {
      {"ASCII text", Repeat("LIZENZ 4711-0815 MUSTERMANN GMBH\r\n"), InputEncoding::Kind::Utf8},
      {"UTF-8 umlauts", Repeat("M\xc3\xbcller \xc3\x84\xc3\x96\xc3\x9c\xc3\x9f "),
       InputEncoding::Kind::Utf8},
      {"ISO-8859-1 in the C locale", Repeat("M\xfcller \xc4\xd6\xdc\xdf "),
       InputEncoding::Kind::Utf8ElseLatin1},
      {"key sequences", Repeat("\033[1;5D\033OA\033[3~x"), InputEncoding::Kind::Utf8},
      {"an unterminated title", "\033]0;" + Repeat("title "), InputEncoding::Kind::Utf8},
  };
  std::printf("%-28s %9s %9s %14s %14s\n", "paste", "bytes", "keys", "one read, ms",
              "4096-byte, ms");
  for (const Paste& paste : pastes) {
    std::size_t keys = 0;
    double whole = Median(paste.bytes, paste.kind, paste.bytes.size(), keys);
    double reads = Median(paste.bytes, paste.kind, 4096, keys);
    std::printf("%-28s %9zu %9zu %14.3f %14.3f\n", paste.name, paste.bytes.size(), keys, whole,
                reads);
  }
  return 0;
}
