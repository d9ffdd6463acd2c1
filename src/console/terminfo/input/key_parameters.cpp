#include "console/terminfo/input/key_parameters.h"

namespace console {
namespace {

constexpr int MaxNumber = 0x10FFFF;
constexpr int FieldsMax = 3;
// key:shifted:base, modifiers:event, and the text.
constexpr int PartsMax[FieldsMax] = {3, 2, static_cast<int>(KeyTextMax)};

void Store(KeyParameters& parameters, int field, int part, int value, bool given) {
  switch (field) {
    case 0:
      if (part == 0) {
        parameters.number = value;
      } else if (part == 1) {
        parameters.shifted = static_cast<char32_t>(value);
      }
      return;
    case 1:
      if (!given) {
        return;  // left out: the defaults stand
      }
      (part == 0 ? parameters.modifiers : parameters.event) = value;
      return;
    default:
      if (part == 0) {
        parameters.third = value;
      }
      if (given && value > 0) {
        parameters.text[parameters.textLength++] = static_cast<char32_t>(value);
      }
      return;
  }
}

}  // namespace

std::optional<KeyParameters> ParseKeyParameters(std::span<const char32_t> body) {
  KeyParameters parameters;
  if (body.empty()) {
    return parameters;
  }
  int field = 0;
  int part = 0;
  int value = 0;
  bool given = false;
  for (std::size_t i = 0; i <= body.size(); ++i) {
    char32_t ch = i < body.size() ? body[i] : U';';
    if (ch >= '0' && ch <= '9') {
      value = value * 10 + static_cast<int>(ch - '0');
      given = true;
      if (value > MaxNumber) {
        return std::nullopt;
      }
      continue;
    }
    if (ch != ';' && ch != ':') {
      return std::nullopt;
    }
    Store(parameters, field, part, value, given);
    value = 0;
    given = false;
    if (i == body.size()) {
      break;
    }
    if (ch == ':') {
      parameters.subParameters = true;
      if (++part == PartsMax[field]) {
        return std::nullopt;
      }
    } else {
      part = 0;
      if (++field == FieldsMax) {
        return std::nullopt;
      }
    }
  }
  parameters.fields = field + 1;
  return parameters;
}

}  // namespace console
