/*
 * Shared groundwork for drawing elements: choosing the device context to draw on, reading
 * coordinates from the links and scaling them. Prepare sets the target and the scale factors,
 * which ScalePoints then applies to the corners ReadPoints has unpacked, so they run in that
 * order. Finish ends a draw by giving back what Prepare acquired.
 */
#include "elements/draw/Img_Draw.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/GdiScope.h"
#include "platform/vcl/Graphics.h"

// A negative value has its top bit set, which marks a system colour to be looked up; others pass
// unchanged.
COLORREF ResolveColor(std::int32_t color) { return color < 0 ? ColorToRGB(color) : static_cast<COLORREF>(color); }

// Rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3, which is
// odd, so it becomes -2. NaN gives 0.
std::int32_t RoundEven(long double value) {
    if (std::isnan(value)) return 0;
    constexpr auto low = static_cast<long double>(std::numeric_limits<std::int32_t>::min());
    constexpr auto high = static_cast<long double>(std::numeric_limits<std::int32_t>::max());
    // Saturates before the cast below, since converting an infinity or a value too large for the
    // integer type is undefined.
    if (value <= low) return std::numeric_limits<std::int32_t>::min();
    if (value >= high) return std::numeric_limits<std::int32_t>::max();
    // By hand rather than in the floating-point unit's current rounding mode.
    auto whole = static_cast<std::int64_t>(std::floor(value));
    long double fraction = value - static_cast<long double>(whole);
    if (fraction > 0.5L || (fraction == 0.5L && (whole & 1) != 0)) ++whole;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(whole, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

namespace {

// A packed point's halves, each a signed 16-bit number.
std::int32_t LowHalf(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(v) & 0xFFFF); }
// For 0xFFFE0003 the high half is -2 and the low half 3.
std::int32_t HighHalf(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(v) >> 16); }

double Ratio(int target, int screen) {
    // A screen of unknown resolution: draw unscaled.
    return screen > 0 ? static_cast<double>(target) / static_cast<double>(screen) : 1.0;
}

}  // namespace

bool TZEImg::Prepare(TData& data) {
    // Nothing of the last draw is given back twice.
    TargetDC = 0;
    TargetWindow = 0;
    TargetBitmap = nullptr;
    bool ready = true;
    switch (DrawSource) {
    case 0:
        TargetBitmap = PullBitmap(data, Bitmap, nullptr);
        if (!TargetBitmap || TargetBitmap->Empty())
            ready = false;
        else
            TargetDC = TargetBitmap->Canvas()->Handle();
        break;
    case 1:
        // Window 0 stands for the whole screen, as in GetDC.
        TargetWindow = static_cast<HWND>(PullInteger(data, Bitmap, 0));
        TargetDC = GetDC(TargetWindow);
        break;
    // This context belongs to whoever supplied it, so Finish leaves it alone.
    case 2: TargetDC = static_cast<HDC>(PullInteger(data, Bitmap, 0)); break;
    default: return false;  // no target of its kind
    }
    TWindowDC screen(0);
    ScaleX = Ratio(GetDeviceCaps(TargetDC, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSX));
    ScaleY = Ratio(GetDeviceCaps(TargetDC, LOGPIXELSY), GetDeviceCaps(screen, LOGPIXELSY));
    return ready;
}

void TZEImg::Finish() {
    // Only a context obtained through GetDC is released, so DrawSource must stay the same from
    // Prepare to here.
    if (DrawSource == 1) ReleaseDC(TargetWindow, TargetDC);
}

void TZEImg::ReadPoints(TData& data) {
    std::int32_t v = PullInteger(data, Point1Link, Point1);
    x1 = LowHalf(v);
    y1 = HighHalf(v);
    std::int32_t w = PullInteger(data, Point2Link, Point2);
    x2 = LowHalf(w);
    y2 = HighHalf(w);
    // With an offset, (10, 20) and (5, -3) give a second corner of (15, 17). Adding before scaling
    // lets the sum be rounded just once.
    if (Point2AsOffset) {
        x2 += x1;
        y2 += y1;
    }
}

void TZEImg::ScalePoints() {
    x1 = RoundEven(static_cast<long double>(x1) * ScaleX);
    y1 = RoundEven(static_cast<long double>(y1) * ScaleY);
    x2 = RoundEven(static_cast<long double>(x2) * ScaleX);
    y2 = RoundEven(static_cast<long double>(y2) * ScaleY);
}

// Takes each coordinate as a full integer of its own, not as a packed half.
void TZEDraw2P::ReadPosition(TData& data) {
    x1 = PullInteger(data, XLink, X);
    y1 = PullInteger(data, YLink, Y);
}

void TZEDraw2PR::ReadCorners(TData& data) {
    ReadPoints(data);
    ellipseWidth = PullInteger(data, CornerWidthLink, CornerWidth);
    ellipseHeight = PullInteger(data, CornerHeightLink, CornerHeight);
}
