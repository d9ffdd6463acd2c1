#pragma once

namespace console {

// The cursor movements of a terminal description; nullptr where it has none.
struct CursorMoves {
  const char* address;  // cup: row and column
  const char* column;   // hpa
  const char* left;     // cub: n columns
  const char* right;    // cuf: n columns
  const char* left1;    // cub1
  const char* right1;   // cuf1
  const char* home;     // cr: column 0
};

// The moves of the terminal ncurses has set up.
CursorMoves CurrentCursorMoves();

inline constexpr int MoveBytesMax = 64;

// The fewest bytes that take the cursor from (fromRow, fromColumn) to (toRow, toColumn),
// 0-based; fromRow < 0 when nobody knows where it is. rewrite, when not null, holds the
// bytes that draw the cells from fromColumn up to toColumn again as they are, another way
// to get there on the same row. Gives their number, written to out (MoveBytesMax).
int CheapestMove(const CursorMoves& moves, int fromRow, int fromColumn, int toRow, int toColumn,
                 const char* rewrite, int rewriteLength, char* out);

}  // namespace console
