#pragma once

#include <cstdint>

// Where the screen is addressed and whether it shows colours; set once at start-up.
extern bool IsColorDisplay;
// Read only by DetectDisplay itself: ScreenBuffer stands in for the adapter's buffer.
extern std::uint16_t VideoBufferOffset;

void DetectDisplay();
void DisableBlink();
