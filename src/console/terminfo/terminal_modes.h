#pragma once

#include <cstddef>

#include "console/terminfo/terminfo.h"

// What the program sets on the terminal before its first frame, and what every end
// leaves, whatever state another program left behind. Both lists are in
// terminal_modes.cpp, one line per entry: a mode that the program turns on goes into the
// start list, and its way back into the end list.
namespace console {

inline constexpr std::size_t ModeBytesMax = 16 * CapBytesMax;

// The bytes of the start, for a terminal of the given rows; written to out
// (ModeBytesMax). Gives their number.
std::size_t StartBytes(const TermCaps& caps, int rows, char* out);
// The bytes of an end, for a terminal of the given rows.
std::size_t EndBytes(const TermCaps& caps, int rows, char* out);
// The whole screen as scroll region again (CapBytesMax), as a repaint after a size
// change needs it: some terminals keep the old region across a resize.
std::size_t ScrollRegionBytes(const TermCaps& caps, int rows, char* out);

}  // namespace console
