// Reading drawn pixels back as regions: runs of a colour along a row or a
// column, and the box that holds every pixel of a kind. The pixels come from
// any function of (x, y) giving 0x00BBGGRR.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/win32/Windows.h"

namespace pixelscan {

// First and last coordinate of each run of one colour.
using Runs = std::vector<std::pair<int, int>>;

template <class Pixels>
Runs RowRuns(Pixels pixel, int y, int from, int to, COLORREF color) {
    Runs runs;
    for (int x = from; x < to; ++x) {
        if (pixel(x, y) != color) continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

template <class Pixels>
Runs ColumnRuns(Pixels pixel, int x, int from, int to, COLORREF color) {
    return RowRuns([&](int y, int) { return pixel(x, y); }, 0, from, to, color);
}

// Right and bottom excluded; empty when nothing matched.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const Box&, const Box&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Box& b) {
        return out << "(" << b.left << ", " << b.top << ") to (" << b.right << ", " << b.bottom << ")";
    }
};

template <class Pixels, class Matches>
Box BoxOf(Pixels pixel, int width, int height, Matches matches) {
    Box box{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (matches(pixel(x, y))) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.Empty() ? Box{} : box;
}

template <class Pixels, class Matches>
int CountOf(Pixels pixel, int width, int height, Matches matches) {
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (matches(pixel(x, y))) ++count;
    return count;
}

inline int Channel(COLORREF c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Whether c is a blend of a and b, as the edge of an antialiased glyph of
// colour b on a is (a few steps of rounding allowed).
inline bool IsBlend(COLORREF c, COLORREF a, COLORREF b) {
    int widest = 0;
    for (int shift : {8, 16})
        if (std::abs(Channel(b, shift) - Channel(a, shift)) > std::abs(Channel(b, widest) - Channel(a, widest)))
            widest = shift;
    int span = Channel(b, widest) - Channel(a, widest);
    if (span == 0) return c == a;
    double t = static_cast<double>(Channel(c, widest) - Channel(a, widest)) / span;
    if (t < -0.02 || t > 1.02) return false;
    for (int shift : {0, 8, 16}) {
        double expected = Channel(a, shift) + t * (Channel(b, shift) - Channel(a, shift));
        if (std::abs(Channel(c, shift) - expected) > 6) return false;
    }
    return true;
}

}  // namespace pixelscan
