#include "platform/kol/Bitmap.h"

namespace kol {

TBitmap::TBitmap(std::int32_t width, std::int32_t height)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0) {}

void TBitmap::SetWidth(std::int32_t width) {
    if (width < 0) width = 0;
    if (width == width_) return;
    width_ = width;
}

void TBitmap::SetHeight(std::int32_t height) {
    if (height < 0) height = 0;
    if (height == height_) return;
    height_ = height;
}

TBitmap* NewBitmap(std::int32_t width, std::int32_t height) { return new TBitmap(width, height); }

}  // namespace kol
