#pragma once

#include <cstddef>
#include <optional>

#include "console/terminfo/output/palette.h"
#include "console/terminfo/terminfo.h"

namespace console {

inline constexpr std::size_t RenditionBytesMax = 128;

// The bytes that take the terminal from the rendition from (unknown: nullopt) to to,
// in as few SGR sequences as the terminal's strings allow: parameters of SGR sequences
// that follow one another are sent as one. Gives their number, written to out
// (RenditionBytesMax).
std::size_t RenditionBytes(const TermCaps& caps, const std::optional<Rendition>& from,
                           const Rendition& to, char* out);

}  // namespace console
