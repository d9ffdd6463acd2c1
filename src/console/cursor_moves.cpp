/*
 * Builds each candidate cursor move as bytes in a Way and lets Best keep the shortest. Absolute
 * addressing is tried from anywhere; the relative ways, and rewriting cells, compete only when the
 * cursor's row is known and stays the same. The caller's buffer is written once, at the end.
 */
#include "console/cursor_moves.h"

#include <cstring>

namespace console {
namespace {

// One candidate, kept when shorter than the best.
struct Way {
  char bytes[MoveBytesMax];
  int length = 0;
  bool failed = false;

  void Add(const char* cap, int times = 1, int first = 0, int second = 0) {
    if (cap == nullptr) {
      failed = true;
      return;
    }
    for (int i = 0; i < times && !failed; ++i) {
      auto room = static_cast<std::size_t>(MoveBytesMax - length);
      std::size_t added = ExpandCap(cap, bytes + length, room, first, second);
      // Zero bytes added counts as failure, which ends the repeats and bars the whole way from
      // Best.
      failed = added == 0;
      length += static_cast<int>(added);
    }
  }
};

struct Best {
  char bytes[MoveBytesMax];
  // One above the limit, so a way of exactly 64 bytes still wins and 65 at the end means none did.
  int length = MoveBytesMax + 1;

  void Offer(const Way& way) {
    if (!way.failed && way.length < length) {
      std::memcpy(bytes, way.bytes, static_cast<std::size_t>(way.length));
      length = way.length;
    }
  }
};

// The ways along one row from column from to column to, after what way already holds.
void OfferAlongRow(const TermCaps& caps, const Way& start, int from, int to, Best& best) {
  if (from == to) {
    best.Offer(start);
    return;
  }
  int distance = to > from ? to - from : from - to;
  Way counted = start;
  counted.Add(to > from ? caps.right : caps.left, 1, distance);
  best.Offer(counted);
  // Each step adds at least one byte: 3 columns with a one-byte left1 cost 3.
  if (distance < MoveBytesMax) {
    Way steps = start;
    steps.Add(to > from ? caps.right1 : caps.left1, distance);
    best.Offer(steps);
  }
}

}  // namespace

int CheapestMove(const TermCaps& caps, int fromRow, int fromColumn, int toRow, int toColumn,
                 const char* rewrite, int rewriteLength, char* out) {
  if (fromRow == toRow && fromColumn == toColumn) {
    return 0;
  }
  Best best;
  Way absolute;
  absolute.Add(caps.address, 1, toRow, toColumn);
  best.Offer(absolute);
  if (fromRow >= 0 && fromRow == toRow) {
    Way column;
    column.Add(caps.columnAddress, 1, toColumn);
    best.Offer(column);
    OfferAlongRow(caps, Way{}, fromColumn, toColumn, best);
    // Returning to column 0 first can pay: from 70 to 2, two steps right replace 68 left.
    Way fromStart;
    fromStart.Add(caps.carriageReturn);
    if (!fromStart.failed) {
      OfferAlongRow(caps, fromStart, 0, toColumn, best);
    }
    // Being below best.length, at most 65, also keeps the copy within the buffer.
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
