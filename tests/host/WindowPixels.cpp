/*
 * Reads a window's pixels and moves the pointer, each call opening its own X display connection
 * that its unique_ptr closes on return, so the two functions share no state.
 */
#include "WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace
{
using DisplayConnection = std::unique_ptr<Display, decltype (&XCloseDisplay)>;

DisplayConnection openDisplay()
{
    return { XOpenDisplay (nullptr), &XCloseDisplay };
}

// XDestroyImage is a macro, so it cannot be the deleter itself.
struct ImageDeleter
{
    void operator() (XImage* image) const { XDestroyImage (image); }
};
} // namespace

std::vector<std::uint32_t> windowPixels (unsigned long window, int width, int height)
{
    const auto display = openDisplay();
    if (display == nullptr)
        return {};

    const std::unique_ptr<XImage, ImageDeleter> image {
        XGetImage (display.get(), window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap) };
    if (image == nullptr)
        return {};

    std::vector<std::uint32_t> pixels;
    // Reserves one slot per pixel up front, so a window of 100 by 50 takes 5000 slots and the loop
    // below never grows the vector.
    pixels.reserve ((size_t) (width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back (0xff000000u | (std::uint32_t) (XGetPixel (image.get(), x, y) & 0xffffffu));
    return pixels;
}

void movePointerToTheScreensCorner()
{
    const auto display = openDisplay();
    if (display == nullptr)
        return;

    const auto screen = DefaultScreen (display.get());
    XWarpPointer (display.get(), None, RootWindow (display.get(), screen), 0, 0, 0, 0,
                  DisplayWidth (display.get(), screen) - 1, DisplayHeight (display.get(), screen) - 1);
    // Waits until the server has handled the warp before the connection closes, so the pointer has
    // moved by the time the function returns.
    XSync (display.get(), False);
}
