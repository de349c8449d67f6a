#pragma once

// What a window shows on the X server's screen, read back from the server: what the
// program drew into the window and the server has put on the screen.

#include <cstdint>
#include <vector>

namespace orrelin::test
{
// The window's pixels, row by row, as 0xRRGGBB; empty when the window cannot be read
// (no display, or the window is not on the screen).
std::vector<std::uint32_t> windowPixels (unsigned long windowId);

// How many pixels differ between two readings of the same window; every pixel when
// their sizes differ.
int pixelsThatDiffer (const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after);
} // namespace orrelin::test
