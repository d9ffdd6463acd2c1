#pragma once

#include <cstdint>

#include "console/byte_string.h"
#include "console/char_set.h"
#include "console/screen_buffer.h"

// Edits one field on screen row y behind its prompt until Enter and returns the text.
ByteString EditLine(const ByteString& prompt, const ByteString& initial, std::int16_t maxLength,
                    Attr fieldAttr, int x, int y, const CharSet& accepted);
