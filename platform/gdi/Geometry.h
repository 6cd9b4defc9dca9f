#pragma once
// Points, sizes and rectangles in device pixels.

namespace gdi {

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int cx = 0;
    int cy = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;  // excluded
    int bottom = 0; // excluded
};

} // namespace gdi
