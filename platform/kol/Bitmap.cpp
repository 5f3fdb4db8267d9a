/*
 * Implements a bitmap as a width and height kept in step with a surface owned by the toolkit
 * backend. Size changes pass through Resized, and the canvas draws through the surface's device
 * context.
 */
#include "platform/kol/Bitmap.h"

#include "platform/GdiScope.h"
#include "platform/qt/Backend.h"
#include "platform/vcl/Graphics.h"

namespace kol {

// Asked of the backend at each call, so no handle is kept across a resize.
HDC TCanvas::Handle() const { return qtbackend::BitmapSurfaceDC(bitmap_->surface_); }

void TCanvas::FillRect(const RECT& rect) { FillSolidRect(Handle(), rect, ColorToRGB(Brush.Color)); }

TBitmap::TBitmap(std::int32_t width, std::int32_t height)
    : width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      surface_(qtbackend::CreateBitmapSurface(width_, height_)),
      canvas_(this) {
    KeepSizeHonest();
}

TBitmap::~TBitmap() { qtbackend::DestroyBitmapSurface(surface_); }

void TBitmap::SetWidth(std::int32_t width) {
    if (width < 0) width = 0;
    // An unchanged size leaves the surface untouched.
    if (width == width_) return;
    width_ = width;
    Resized();
}

void TBitmap::SetHeight(std::int32_t height) {
    if (height < 0) height = 0;
    if (height == height_) return;
    height_ = height;
    Resized();
}

void TBitmap::Resized() {
    qtbackend::ResizeBitmapSurface(surface_, width_, height_);
    KeepSizeHonest();
}

// A bitmap with one zero side keeps the other: from 0 by 0, SetWidth(100) then SetHeight(50) gives
// 100 by 50.
void TBitmap::KeepSizeHonest() {
    // A picture whose memory could not be had: the bitmap is empty, so that
    // nobody draws on what is not there.
    if (width_ > 0 && height_ > 0 && !qtbackend::BitmapSurfaceHasPicture(surface_)) width_ = height_ = 0;
}

void TBitmap::Draw(HDC dc, int x, int y) const { qtbackend::DrawBitmapSurface(surface_, dc, x, y); }

COLORREF TBitmap::Pixels(int x, int y) const { return qtbackend::BitmapSurfacePixel(surface_, x, y); }

// The caller owns the result and must delete it.
TBitmap* NewBitmap(std::int32_t width, std::int32_t height) { return new TBitmap(width, height); }

}  // namespace kol
