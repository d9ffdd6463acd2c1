#pragma once

#include <cstdint>
#include <optional>

#include "console/byte_string.h"
#include "console/screen_buffer.h"
#include "toolkit/char_set.h"

// The character the editor takes for a typed one: itself when accepted, else its upper
// case when that is accepted, else none. Text given without the form follows the same rule.
std::optional<std::uint8_t> AcceptedChar(std::uint8_t typed, const CharSet& accepted);

// Edits one field on screen row y behind its prompt until Enter and returns the text.
ByteString EditLine(const ByteString& prompt, const ByteString& initial, std::int16_t maxLength,
                    Attr fieldAttr, int x, int y, const CharSet& accepted);
