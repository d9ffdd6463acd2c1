#pragma once

// The PC numbers its colours blue-green-red (1 blue, 4 red), ANSI terminals red-green-blue
// (1 red, 4 blue). Swapping the red and blue bits turns either order into the other.
namespace console {

// Colours 8-15 are the bright ones.
inline constexpr int BrightBit = 8;

// The ANSI colour of the PC colour 0-7, and the PC colour of the ANSI colour 0-7.
int PcToAnsi(int color);
// 0-15: the bright colours 8-15 keep their brightness bit.
int PcToAnsi16(int color);
// The PC colour 0-15 as the VGA text palette shows it: 0xRRGGBB, each of 0, 0x55, 0xAA
// or 0xFF (6, brown, is 0xAA5500).
unsigned PcRgb(int color);

}  // namespace console
