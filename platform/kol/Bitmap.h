// The object library's bitmap.
#pragma once

#include <cstdint>

namespace kol {

class TBitmap {
public:
    TBitmap(std::int32_t width, std::int32_t height);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // Each setter does nothing when the value is unchanged.
    void SetWidth(std::int32_t width);
    void SetHeight(std::int32_t height);
    // True when the width or the height is 0.
    bool Empty() const { return width_ <= 0 || height_ <= 0; }

private:
    std::int32_t width_;
    std::int32_t height_;
};

// A bitmap of the given size, compatible with the screen; 0 by 0 is empty.
TBitmap* NewBitmap(std::int32_t width, std::int32_t height);

}  // namespace kol
