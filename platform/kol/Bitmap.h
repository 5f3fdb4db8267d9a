// The object library's bitmap: pixels in memory, compatible with the screen
// (its device context has the screen's resolution), with a canvas.
#pragma once

#include <cstdint>

#include "platform/Forward.h"
#include "platform/win32/Gdi.h"

namespace kol {

class TBitmap;

class TCanvas {
public:
    // The bitmap's device context: one for the bitmap's whole life.
    HDC Handle() const;
    struct {
        std::int32_t Color = 0xFFFFFF;  // platform colour value
    } Brush;
    // Fills the rectangle (right and bottom excluded) with the brush colour.
    void FillRect(const RECT& rect);

private:
    friend class TBitmap;
    explicit TCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
    TBitmap* bitmap_;
};

class TBitmap {
public:
    TBitmap(std::int32_t width, std::int32_t height);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // Each setter does nothing when the value is unchanged. The picture is
    // not kept across a change of size.
    void SetWidth(std::int32_t width);
    void SetHeight(std::int32_t height);
    // True when the width or the height is 0; a size whose memory the process
    // cannot have leaves the bitmap empty (0 by 0).
    bool Empty() const { return width_ <= 0 || height_ <= 0; }

    TCanvas* Canvas() { return &canvas_; }
    // Copies the whole bitmap, unscaled, onto the device context with its
    // top-left corner at (x, y).
    void Draw(HDC dc, int x, int y) const;
    // The colour of one pixel as 0x00BBGGRR; 0 outside the bitmap.
    COLORREF Pixels(int x, int y) const;

private:
    friend class TCanvas;
    void Resized();
    void KeepSizeHonest();

    std::int32_t width_;
    std::int32_t height_;
    NativeSurface* surface_;
    TCanvas canvas_;
};

// A bitmap of the given size, compatible with the screen; 0 by 0 is empty.
TBitmap* NewBitmap(std::int32_t width, std::int32_t height);

}  // namespace kol
