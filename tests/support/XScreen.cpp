// Kept apart from JUCE's headers: Xlib's macros (None, Bool, Status) clash with them.

#include "support/XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

namespace orrelin::test
{
namespace
{
using DisplayConnection = std::unique_ptr<Display, int (*) (Display*)>;

// Each call opens its own connection to the display named by the DISPLAY variable; the connection
// is closed when the returned pointer goes, and the pointer is null when no display can be opened.
DisplayConnection openDisplay()
{
    return { XOpenDisplay (nullptr), XCloseDisplay };
}
} // namespace

std::vector<std::uint32_t> windowPixels (unsigned long windowId)
{
    const auto display = openDisplay();
    if (display == nullptr)
        return {};

    XWindowAttributes attributes {};
    // Only a viewable window can be read: one that is mapped and whose ancestors are all mapped.
    if (XGetWindowAttributes (display.get(), windowId, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    // XDestroyImage is a macro.
    const auto destroyImage = [] (XImage* image) { XDestroyImage (image); };
    std::unique_ptr<XImage, decltype (destroyImage)> image (
        XGetImage (display.get(), windowId, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap),
        destroyImage);
    if (image == nullptr)
        return {};

    std::vector<std::uint32_t> pixels;
    pixels.reserve ((size_t) attributes.width * (size_t) attributes.height);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            pixels.push_back ((std::uint32_t) XGetPixel (image.get(), x, y) & 0xffffffu);
    return pixels;
}

int pixelsThatDiffer (const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after)
{
    // For example, readings of 100 and 120 pixels count as 120 differing pixels.
    if (before.size() != after.size())
        return (int) std::max (before.size(), after.size());
    int count = 0;
    for (size_t i = 0; i < before.size(); ++i)
        count += before[i] != after[i] ? 1 : 0;
    return count;
}
bool movePointerTo (int screenX, int screenY)
{
    const auto display = openDisplay();
    if (display == nullptr)
        return false;
    // A source window of 0 with a zero-sized source area makes the move unconditional, to the
    // point given in root-window coordinates.
    XWarpPointer (display.get(), 0, DefaultRootWindow (display.get()), 0, 0, 0, 0, screenX, screenY);
    // Waits until the server has carried out the move, so the pointer has moved when this returns.
    XSync (display.get(), False);
    return true;
}
HostWindow::HostWindow (int width, int height)
    : display (XOpenDisplay (nullptr), [] (void* d) {
          // The check is needed because shared_ptr calls its deleter even when it holds a null
          // pointer.
          if (d != nullptr)
              XCloseDisplay (static_cast<Display*> (d));
      })
{
    auto* d = static_cast<Display*> (display.get());
    if (d == nullptr)
        return;
    window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
    XMapWindow (d, window);
    XSync (d, False);
}

HostWindow::~HostWindow()
{
    // A window of 0 means no display was opened; the destructor body runs before the display
    // member is released, so the window is destroyed while its connection is still open.
    if (window != 0)
    {
        XDestroyWindow (static_cast<Display*> (display.get()), window);
        XSync (static_cast<Display*> (display.get()), False);
    }
}
} // namespace orrelin::test
