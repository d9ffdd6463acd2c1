#pragma once

#include "console/terminfo.h"

namespace console {

inline constexpr int MoveBytesMax = 64;

// The fewest bytes that take the cursor from (fromRow, fromColumn) to (toRow, toColumn),
// 0-based; fromRow < 0 when nobody knows where it is. rewrite, when not null, holds the
// bytes that draw the cells from fromColumn up to toColumn again as they are, another way
// to get there on the same row. Gives their number, written to out (MoveBytesMax).
int CheapestMove(const TermCaps& caps, int fromRow, int fromColumn, int toRow, int toColumn,
                 const char* rewrite, int rewriteLength, char* out);

}  // namespace console
