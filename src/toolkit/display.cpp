#include "toolkit/display.h"

#include "console/console.h"

bool IsColorDisplay = false;
std::uint16_t VideoBufferOffset = 0;

namespace {
constexpr std::uint16_t InitialVideoModeBits = 0x30;
constexpr std::uint16_t Monochrome80x25 = 0x30;
constexpr std::uint16_t ColorBufferOffset = 0x8000;
}  // namespace

void DetectDisplay() {
  console::DirectToBuffer = true;
  console::RetraceWait = false;
  bool monochrome = (console::EquipmentList() & InitialVideoModeBits) == Monochrome80x25;
  VideoBufferOffset = monochrome ? 0x0000 : ColorBufferOffset;
  IsColorDisplay = VideoBufferOffset != 0;
  DisableBlink();
}

// No adapter to program here: the terminal is told to show bit 7 as a bright background.
void DisableBlink() { console::SetBrightBackground(true); }
