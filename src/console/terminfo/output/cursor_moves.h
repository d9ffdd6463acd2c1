#pragma once

#include <array>
#include <cstdint>

#include "console/terminfo/terminfo.h"

// The cursor from one cell of the screen to another by a fixed ladder: the absolute
// address, the row or the column alone, CR, short relative steps and cells written
// again. A handful of lengths are compared; nothing is searched.
namespace console {

inline constexpr int MoveBytesMax = 64;

// What a move may make of the cells the terminal shows.
class ShownCells {
 public:
  ShownCells(const ShownCells&) = delete;
  ShownCells& operator=(const ShownCells&) = delete;

  // The bytes that draw the 0-based cells [from, to) of row again as they stand, in the
  // terminal's rendition, at most capacity of them; -1 where one of those cells is not
  // known or would look otherwise.
  virtual int Redraw(int row, int from, int to, char* out, int capacity) const = 0;

 protected:
  ShownCells() = default;
  ~ShownCells() = default;
};

// The terminal's cursor, 0-based; row < 0 where nobody knows it.
struct CursorPlace {
  int row = -1;
  int column = 0;
  constexpr bool operator==(const CursorPlace&) const = default;
};

enum class MoveCap : std::uint8_t {
  Address,
  Home,
  ColumnAddress,
  RowAddress,
  Left,
  Right,
  Up,
  Down,
  Left1,
  Right1,
  Up1,
  Down1,
  ReverseIndex,
  Return,
  Redraw,  // no capability: first the row, second the first cell, times the cells
};
inline constexpr int MoveCapCount = 14;  // those before Redraw

struct MoveStep {
  MoveCap cap;
  std::int16_t times;
  std::int16_t first;
  std::int16_t second;
};

// At most a vertical part and a horizontal one of two steps (CR, then right).
struct Move {
  std::array<MoveStep, 3> steps{};
  int count = 0;
  int length = 0;
};

class CursorMoves {
 public:
  // caps must be filled in before the first plan and stay as they are.
  explicit CursorMoves(const TermCaps& caps) : caps_(&caps) {}

  // The shortest move of the ladder; one that does nothing when the cursor is there.
  [[nodiscard]] Move Plan(CursorPlace from, int toRow, int toColumn, const ShownCells& cells);
  // The move's bytes, written to out (MoveBytesMax); their number.
  [[nodiscard]] int Write(const Move& move, const ShownCells& cells, char* out) const;

 private:
  void Price();
  // What a capability is made of, worked out on the first plan.
  struct CapShape {
    bool missing = true;
    bool decimal = false;         // its own bytes and its parameters as decimal numbers only
    int fixed = 0;                // its own bytes, padding left out
    int increment = 0;            // %i: the parameters count from 1
    std::array<int, 2> prints{};  // how often each parameter is printed
  };
  // The length of one use of a capability, -1 where the terminal lacks it.
  [[nodiscard]] int Length(MoveCap cap, int first = 0, int second = 0) const;
  [[nodiscard]] const char* String(MoveCap cap) const;
  [[nodiscard]] Move Vertical(int fromRow, int toRow) const;
  [[nodiscard]] Move Along(int row, int from, int to, const ShownCells& cells, int bound) const;

  const TermCaps* caps_;
  bool priced_ = false;
  std::array<CapShape, MoveCapCount> shapes_{};
};

}  // namespace console
