#pragma once

// The X server's own side of a window test: what a window shows on its screen, read
// back from the server, and its pointer, moved as a musician's mouse moves it.

#include <cstdint>
#include <memory>
#include <vector>

namespace orrelin::test
{
// The window's pixels, row by row, as 0xRRGGBB; empty when the window cannot be read
// (no display, or the window is not on the screen).
std::vector<std::uint32_t> windowPixels (unsigned long windowId);

// How many pixels differ between two readings of the same window; every pixel when
// their sizes differ.
int pixelsThatDiffer (const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after);

// Moves the pointer to a point of the screen; the server then tells the windows under
// it, as it does when the mouse moves. False without a display.
bool movePointerTo (int screenX, int screenY);
// A top-level X window made with Xlib alone, as a host makes the window it hands a
// plug-in's UI to embed itself in; gone with the object.
class HostWindow
{
public:
    HostWindow (int width, int height);
    ~HostWindow();
    unsigned long id() const noexcept { return window; }
    bool exists() const noexcept { return window != 0; }

private:
    std::shared_ptr<void> display;
    unsigned long window = 0;
};
} // namespace orrelin::test
