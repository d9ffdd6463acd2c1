#include "support/key_decoding.h"

#include <cstdio>
#include <vector>

namespace {

using console::KeyEvent;
using console::KeyString;

const char* ScanName(std::uint8_t scan) {
  struct Name {
    std::uint8_t scan;
    const char* name;
  };
  static constexpr Name Names[] = {
      {72, "Up"},
      {80, "Down"},
      {75, "Left"},
      {77, "Right"},
      {71, "Home"},
      {79, "End"},
      {73, "PgUp"},
      {81, "PgDn"},
      {82, "Ins"},
      {83, "Del"},
      {59, "F1"},
      {60, "F2"},
      {61, "F3"},
      {62, "F4"},
      {63, "F5"},
      {64, "F6"},
      {65, "F7"},
      {66, "F8"},
      {67, "F9"},
      {68, "F10"},
      {133, "F11"},
      {134, "F12"},
      // With Ctrl and with Alt, as the enhanced keyboard gives them.
      {141, "C-Up"},
      {145, "C-Down"},
      {115, "C-Left"},
      {116, "C-Right"},
      {119, "C-Home"},
      {117, "C-End"},
      {132, "C-PgUp"},
      {118, "C-PgDn"},
      {146, "C-Ins"},
      {147, "C-Del"},
      {152, "A-Up"},
      {160, "A-Down"},
      {155, "A-Left"},
      {157, "A-Right"},
      {151, "A-Home"},
      {159, "A-End"},
      {153, "A-PgUp"},
      {161, "A-PgDn"},
      {162, "A-Ins"},
      {163, "A-Del"},
      {14, "A-BS"},
  };
  for (const Name& name : Names) {
    if (name.scan == scan) {
      return name.name;
    }
  }
  return nullptr;
}

constexpr KeyEvent Scan(std::uint8_t code) { return KeyEvent{KeyEvent::Kind::Extended, code}; }

constexpr KeyString XtermKeys[] = {
    {"\033OA", Scan(72)},
    {"\033OB", Scan(80)},
    {"\033OD", Scan(75)},
    {"\033OC", Scan(77)},
    {"\033OH", Scan(71)},
    {"\033OF", Scan(79)},
    {"\033[2~", Scan(82)},
    {"\033[3~", Scan(83)},
    {"\033[5~", Scan(73)},
    {"\033[6~", Scan(81)},
    {"\033OP", Scan(59)},
    {"\033OQ", Scan(60)},
    {"\033OR", Scan(61)},
    {"\033OS", Scan(62)},
    {"\033[15~", Scan(63)},
    {"\033[17~", Scan(64)},
    {"\033[18~", Scan(65)},
    {"\033[19~", Scan(66)},
    {"\033[20~", Scan(67)},
    {"\033[21~", Scan(68)},
    {"\033[23~", Scan(133)},
    {"\033[24~", Scan(134)},
    {"\177", {KeyEvent::Kind::Character, 8}},
    {"\033OM", {KeyEvent::Kind::Character, 13}},
};

constexpr KeyString Vt52Keys[] = {
    {"\033A", Scan(72)}, {"\033B", Scan(80)}, {"\033D", Scan(75)},
    {"\033C", Scan(77)}, {"\033P", Scan(59)}, {"\033Q", Scan(60)},
};

constexpr KeyString Cons25Keys[] = {
    {"\033[A", Scan(72)}, {"\033[H", Scan(71)}, {"\033[L", Scan(82)},
    {"\177", Scan(83)},   {"\033[M", Scan(59)}, {"\033[N", Scan(60)},
};

}  // namespace

std::string DescribeKeys(std::span<const KeyEvent> keys) {
  std::string text;
  char buffer[16];
  for (KeyEvent key : keys) {
    switch (key.kind) {
      case KeyEvent::Kind::Character:
        if (key.code == 8) {
          text += "<BS>";
        } else if (key.code == 9) {
          text += "<Tab>";
        } else if (key.code == 13) {
          text += "<Enter>";
        } else if (key.code >= 0x20 && key.code < 0x7F && key.code != '{' && key.code != '<') {
          text += static_cast<char>(key.code);
        } else {
          std::snprintf(buffer, sizeof buffer, "{%02X}", key.code);
          text += buffer;
        }
        break;
      case KeyEvent::Kind::Extended:
        if (const char* name = ScanName(key.code)) {
          text += std::string("<") + name + ">";
        } else {
          std::snprintf(buffer, sizeof buffer, "<scan %d>", key.code);
          text += buffer;
        }
        break;
      case KeyEvent::Kind::Break:
        text += "<Break>";
        break;
      default:
        text += "<?>";
        break;
    }
  }
  return text;
}

std::string FeedText(console::KeyDecoder& decoder, std::string_view bytes, console::Millis now) {
  std::vector<KeyEvent> keys(bytes.size() + console::MaxPendingBytes);
  std::size_t count = decoder.Feed(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, now, keys.data());
  return DescribeKeys({keys.data(), count});
}

std::string ExpireText(console::KeyDecoder& decoder, console::Millis now) {
  std::vector<KeyEvent> keys(console::MaxPendingBytes);
  return DescribeKeys({keys.data(), decoder.Expire(now, keys.data())});
}

std::string ExpireAtDeadline(console::KeyDecoder& decoder) {
  std::optional<console::Millis> deadline = decoder.Deadline();
  return deadline ? ExpireText(decoder, *deadline) : std::string();
}

console::InputEncoding MakeEncoding(EncodingKind kind) {
  using Kind = console::InputEncoding::Kind;
  console::InputEncoding encoding;
  switch (kind) {
    case EncodingKind::Utf8:
      encoding.kind = Kind::Utf8;
      break;
    case EncodingKind::Latin1Fallback:
      encoding.kind = Kind::Utf8ElseLatin1;
      break;
    case EncodingKind::Latin1Locale:
    case EncodingKind::Cp1252Locale:
      encoding.kind = Kind::SingleByte;
      for (std::size_t i = 0; i < encoding.singleByte.size(); ++i) {
        encoding.singleByte[i] = static_cast<char32_t>(i);
      }
      break;
  }
  if (kind == EncodingKind::Cp1252Locale) {
    // A few of Windows-1252's: the euro sign, the florin, the guillemet, oe, Y umlaut, and
    // a byte the code page leaves out.
    encoding.singleByte[0x80] = U'\u20AC';
    encoding.singleByte[0x81] = 0;
    encoding.singleByte[0x83] = U'\u0192';
    encoding.singleByte[0x9B] = U'\u203A';
    encoding.singleByte[0x9C] = U'\u0153';
    encoding.singleByte[0x9F] = U'\u0178';
  }
  return encoding;
}

const char* EncodingName(EncodingKind kind) {
  switch (kind) {
    case EncodingKind::Utf8:
      return "Utf8";
    case EncodingKind::Latin1Fallback:
      return "Latin1Fallback";
    case EncodingKind::Latin1Locale:
      return "Latin1Locale";
    case EncodingKind::Cp1252Locale:
      return "Cp1252Locale";
  }
  return "";
}

std::span<const KeyString> KeyStringsOf(KeyStrings which) {
  switch (which) {
    case KeyStrings::None:
      return {};
    case KeyStrings::Xterm:
      return XtermKeys;
    case KeyStrings::Vt52:
      return Vt52Keys;
    case KeyStrings::Cons25:
      return Cons25Keys;
  }
  return {};
}

std::string DecodeWhole(const console::InputEncoding& encoding, std::span<const KeyString> keys,
                        std::string_view bytes) {
  console::KeyDecoder decoder(encoding, keys);
  std::string keysText = FeedText(decoder, bytes, 0);
  return keysText + ExpireAtDeadline(decoder);
}
