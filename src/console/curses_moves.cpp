#include "console/curses_moves.h"

#include <curses.h>
#include <term.h>

#include <cstring>

namespace console {
namespace {

bool Present(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1);  // NOLINT
}

// tputs hands its bytes to a plain function, so they are gathered here.
char gathered[MoveBytesMax];
int gatheredLength = 0;
bool overflow = false;

int Gather(int ch) {
  if (gatheredLength < MoveBytesMax) {
    gathered[gatheredLength++] = static_cast<char>(ch);
  } else {
    overflow = true;
  }
  return ch;
}

// One candidate, built by tputs (which also drops padding), kept when shorter than the best.
struct Best {
  char bytes[MoveBytesMax];
  int length = MoveBytesMax + 1;
};

void Start() {
  gatheredLength = 0;
  overflow = false;
}

void Add(const char* capability, int times = 1) {
  for (int i = 0; i < times && !overflow; ++i) {
    tputs(capability, 1, Gather);
  }
}

void Offer(Best& best) {
  if (!overflow && gatheredLength < best.length) {
    std::memcpy(best.bytes, gathered, static_cast<std::size_t>(gatheredLength));
    best.length = gatheredLength;
  }
}

// The ways along one row from column from to column to.
void OfferAlongRow(const CursorMoves& moves, int from, int to, Best& best) {
  if (from == to) {
    Start();
    Offer(best);
    return;
  }
  int distance = to > from ? to - from : from - to;
  const char* stepWise = to > from ? moves.right : moves.left;
  const char* step = to > from ? moves.right1 : moves.left1;
  if (Present(stepWise)) {
    Start();
    Add(tiparm(stepWise, distance));
    Offer(best);
  }
  if (Present(step) && distance < MoveBytesMax) {
    Start();
    Add(step, distance);
    Offer(best);
  }
}

}  // namespace

CursorMoves CurrentCursorMoves() {
  return CursorMoves{cursor_address, column_address, parm_left_cursor, parm_right_cursor,
                     cursor_left,    cursor_right,   carriage_return};
}

int CheapestMove(const CursorMoves& moves, int fromRow, int fromColumn, int toRow, int toColumn,
                 const char* rewrite, int rewriteLength, char* out) {
  Best best;
  if (fromRow == toRow && fromColumn == toColumn) {
    return 0;
  }
  if (Present(moves.address)) {
    Start();
    Add(tiparm(moves.address, toRow, toColumn));
    Offer(best);
  }
  if (fromRow >= 0 && fromRow == toRow) {
    if (Present(moves.column)) {
      Start();
      Add(tiparm(moves.column, toColumn));
      Offer(best);
    }
    OfferAlongRow(moves, fromColumn, toColumn, best);
    if (Present(moves.home)) {
      Best along;
      OfferAlongRow(moves, 0, toColumn, along);
      Start();
      Add(moves.home);
      if (along.length <= MoveBytesMax - gatheredLength) {
        std::memcpy(gathered + gatheredLength, along.bytes, static_cast<std::size_t>(along.length));
        gatheredLength += along.length;
        Offer(best);
      }
    }
    if (rewrite != nullptr && toColumn > fromColumn && rewriteLength < best.length) {
      std::memcpy(best.bytes, rewrite, static_cast<std::size_t>(rewriteLength));
      best.length = rewriteLength;
    }
  }
  if (best.length > MoveBytesMax) {
    return 0;  // no way at all; the terminal was checked for cup before
  }
  std::memcpy(out, best.bytes, static_cast<std::size_t>(best.length));
  return best.length;
}

}  // namespace console
