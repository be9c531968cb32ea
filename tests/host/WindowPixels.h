#pragma once

#include <cstdint>
#include <vector>

// What the display shows of a window, read from the X server: what a user sees, whatever program or
// library drew it. (Kept apart from the framework's headers, whose names the X headers' macros
// would clash with.)

// The window's pixels as 0xAARRGGBB, row by row, opaque; empty when they cannot be read.
std::vector<std::uint32_t> windowPixels (unsigned long window, int width, int height);

// Puts the pointer into the screen's bottom-right corner, where no control under test can light up.
void movePointerToTheScreensCorner();
