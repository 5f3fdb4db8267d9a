#include "elements/draw/zeImg_Rectangle.h"

namespace {

// Deletes the pen or brush of one draw however the draw ends (a stock
// object is left alone by DeleteObject).
class TDrawObject {
public:
    explicit TDrawObject(HGDIOBJ object) : object_(object) {}
    ~TDrawObject() {
        if (object_) DeleteObject(object_);
    }
    TDrawObject(const TDrawObject&) = delete;
    TDrawObject& operator=(const TDrawObject&) = delete;
    operator HGDIOBJ() const { return object_; }

private:
    HGDIOBJ object_;
};

}  // namespace

void TZEImg_Rectangle::Draw(TData& Data, std::uint16_t) {
    DrawFrame(Data, [&] {
        ReadCorners(Data);
        TDrawObject brush(Transparent ? GetStockObject(NULL_BRUSH)
                                      : CreateSolidBrush(ResolveColor(PullInteger(Data, BgColorLink, BgColor))));
        ScalePoints();
        COLORREF color = ResolveColor(PullInteger(Data, ColorLink, Color));
        std::int32_t width = PullInteger(Data, SizeLink, Size);
        int penWidth = RoundEven(static_cast<long double>(width) * (ScaleX + ScaleY) / 2);
        TDrawObject pen(CreatePen(PS_SOLID, penWidth, color));
        HGDIOBJ oldBrush = SelectObject(TargetDC, brush);
        HGDIOBJ oldPen = SelectObject(TargetDC, pen);
        RoundRect(TargetDC, x1, y1, x2, y2, cornerWidth, cornerHeight);
        SelectObject(TargetDC, oldPen);
        SelectObject(TargetDC, oldBrush);
    });
}
