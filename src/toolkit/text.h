#pragma once

#include <cstdint>

#include "console/byte_string.h"
#include "toolkit/char_set.h"

std::int16_t MinInt(std::int16_t a, std::int16_t b);
// count is taken modulo 256: a computed 256 gives the empty text.
ByteString RepeatChar(std::uint8_t count, std::uint8_t ch);
// a-z and the code page 437 umlauts ä, ö, ü; everything else unchanged.
std::uint8_t UpCaseGerman(std::uint8_t ch);
ByteString UpperString(ByteString s);
// The text from position up to the next delimiter; position then stands just past it.
// Past the end, the empty text and position unchanged.
ByteString NextToken(const ByteString& text, int& position, const CharSet& delimiters);
