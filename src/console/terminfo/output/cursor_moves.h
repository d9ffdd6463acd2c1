#pragma once

#include <array>
#include <cstdint>

#include "console/terminfo/terminfo.h"

// The cheapest way for the cursor from one cell of the screen to another, among the
// terminal's absolute, relative and stepwise moves, tabs, and cells written again.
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
  // The cells [from, to) of row are blanks that a blank in the terminal's rendition draws
  // again: a tab may pass them even where something fills tabs with blanks.
  [[nodiscard]] virtual bool Blanks(int row, int from, int to) const = 0;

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
  Home,
  Tab,
  Redraw,  // first: the row, second: the first cell, times: the cells
};
inline constexpr int MoveCapCount = 16;

struct MoveStep {
  MoveCap cap;
  std::int16_t times;
  std::int16_t first;
  std::int16_t second;
};

struct Move {
  std::array<MoveStep, 5> steps{};
  int count = 0;
  int length = 0;
};

class CursorMoves {
 public:
  // caps must be filled in before the first plan and stay as they are.
  explicit CursorMoves(const TermCaps& caps) : caps_(&caps) {}

  // The cheapest move within a terminal `columns` wide; a move that does nothing when
  // the cursor is there already.
  [[nodiscard]] Move Plan(CursorPlace from, int toRow, int toColumn, const ShownCells& cells,
                          int columns);
  // The move's bytes, written to out (MoveBytesMax); their number.
  [[nodiscard]] int Write(const Move& move, const ShownCells& cells, char* out) const;

 private:
  struct Way;
  [[nodiscard]] Way Vertical(int fromRow, int toRow);
  [[nodiscard]] Way Along(int row, int from, int to, const ShownCells& cells, int columns,
                          int bound);
  [[nodiscard]] Way Relative(int row, int from, int to, const ShownCells& cells, int bound);
  [[nodiscard]] Way Tabbed(const Way& prefix, int row, int start, int to, const ShownCells& cells,
                           int columns, int bound);
  // What a capability is made of, worked out on first use.
  struct CapShape {
    bool known = false;
    bool missing = false;
    bool decimal = false;         // its own bytes and its parameters as decimal numbers only
    int fixed = 0;                // its own bytes, padding left out
    int increment = 0;            // %i: the parameters count from 1
    std::array<int, 2> prints{};  // how often each parameter is printed
  };
  // The length of one use of a capability, -1 where the terminal lacks it.
  [[nodiscard]] int Length(MoveCap cap, int first = 0, int second = 0);
  [[nodiscard]] const CapShape& ShapeOf(MoveCap cap);
  [[nodiscard]] const char* String(MoveCap cap) const;

  const TermCaps* caps_;
  std::array<CapShape, MoveCapCount> shapes_{};
};

}  // namespace console
