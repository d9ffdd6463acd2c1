#pragma once

#include <cstdint>

// Where the screen is addressed and whether it shows colours; set once at start-up.
extern bool IsColorDisplay;
extern std::uint16_t VideoBufferOffset;

void DetectDisplay();
void DisableBlink();
