#include "console/terminfo/output/painter.h"

namespace console {

// The terminal's bottom right cell, where a character must not scroll the screen: by
// the terminal's capabilities, whatever the screen holds there.
// - Without am nothing wraps: the character is written.
// - rmam turns the wrap off around the character, smam on again.
// - Else the character is written into the cell before and pushed on by inserting that
//   cell's own character in front of it: smir/rmir, ich1 or ich, nothing moving in
//   insert mode. Nothing then comes near the last column's wrap.
// - A terminal with none of these keeps what it shows there. xenl is no way out:
//   terminfo defines it as a newline ignored after a wrap, which a terminal that wraps,
//   and scrolls, at once may have too.
void Painter::DrawCorner(const Shape& shape, int row) {
  int column = columns_ - 1;
  bool toggle = caps_->marginsOff != nullptr && caps_->marginsOn != nullptr;
  if (!caps_->autoMargins || toggle) {
    Reach(row, column, shape.rendition);
    if (caps_->autoMargins) {
      SendCap(caps_->marginsOff);
    }
    Send(shape.bytes, shape.length);
    if (caps_->autoMargins) {
      SendCap(caps_->marginsOn);
    }
    known_.cursor = CursorPlace{};
    return;
  }
  std::size_t before = (static_cast<std::size_t>(row) * ScreenColumns) + column - 1;
  char insert[CapBytesMax];
  std::size_t inserted = ExpandCap(caps_->insertChar, insert, sizeof insert);
  inserted = inserted > 0 ? inserted : ExpandCap(caps_->insertChars, insert, sizeof insert, 1);
  bool insertMode = caps_->insertOn != nullptr && caps_->insertOff != nullptr;
  if ((inserted == 0 && !insertMode) || known_.cells[before] == Unknown) {
    return;  // left as it is, and taken as drawn, so that no later paint tries again
  }
  Shape previous = ShapeAt(row, column - 1);
  Reach(row, column - 1, shape.rendition);
  Send(shape.bytes, shape.length);
  // The cell before shows the last one's character now: not to be written again.
  std::uint32_t code = known_.cells[before];
  known_.cells[before] = Unknown;
  known_.cursor = CursorPlace{row, column};
  Reach(row, column - 1, previous.rendition);
  known_.cells[before] = code;
  if (inserted > 0) {
    Send(insert, inserted);
  } else {
    SendCap(caps_->insertOn);
  }
  Send(previous.bytes, previous.length);
  if (inserted == 0) {
    SendCap(caps_->insertOff);
  }
  known_.cursor = CursorPlace{row, column};
}

}  // namespace console
