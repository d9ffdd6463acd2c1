#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The parameters of a key's sequence: up to three fields apart by ';', each of numbers
// apart by ':'. key[:shifted[:base]] ; modifiers[:event] ; text[:text...] is the widest
// form (kitty's keyboard protocol); the older ones use a part of it.
namespace console {

inline constexpr std::size_t KeyTextMax = 4;

struct KeyParameters {
  int fields = 0;              // 0 for an empty body
  int number = 0;              // the key's number, 0 when left out
  char32_t shifted = 0;        // the key with Shift, 0 when not given
  int modifiers = 1;           // 1 + the bits below; 1 when left out
  int event = 1;               // 1 press, 2 repeat, 3 release
  bool subParameters = false;  // a ':' anywhere, which only the newer forms use
  std::array<char32_t, KeyTextMax> text{};
  std::size_t textLength = 0;
  int third = 0;  // the third field's first number (modifyOtherKeys' character)
};

inline constexpr int ModifierShift = 1;
inline constexpr int ModifierAlt = 2;
inline constexpr int ModifierCtrl = 4;
inline constexpr int ModifierSuper = 8;
inline constexpr int ModifierHyper = 16;
inline constexpr int ModifierMeta = 32;
inline constexpr int ModifierCapsLock = 64;
inline constexpr int KeyRelease = 3;

// Nothing for a body that is no key's: a private marker, an intermediate byte, more
// fields or parts than the widest form has, a number past U+10FFFF.
std::optional<KeyParameters> ParseKeyParameters(std::span<const char32_t> body);

}  // namespace console
