#include "elements/draw/zeImg_Rectangle.h"

#include "elements/ElementClass.h"
#include "platform/GdiScope.h"
#include "platform/vcl/Graphics.h"

void TZEImg_Rectangle::Draw(TData& data, std::uint16_t) {
    DrawFrame(data, [&] {
        ReadCorners(data);
        // The stock hollow brush is left alone by its guard, as by DeleteObject.
        TGdiObject brush(Transparent ? GetStockObject(NULL_BRUSH)
                                     : CreateSolidBrush(ResolveColor(PullInteger(data, BgColorLink, BgColor))));
        ScalePoints();
        COLORREF color = ResolveColor(PullInteger(data, ColorLink, Color));
        std::int32_t width = PullInteger(data, SizeLink, Size);
        int penWidth = RoundEven(static_cast<long double>(width) * (ScaleX + ScaleY) / 2);
        TGdiObject pen(CreatePen(PS_SOLID, penWidth, color));
        TGdiSelection useBrush(TargetDC, brush);
        TGdiSelection usePen(TargetDC, pen);
        RoundRect(TargetDC, x1, y1, x2, y2, ellipseWidth, ellipseHeight);
    });
}

namespace {

[[maybe_unused]] const TElementClass& RectangleClass =
    RegisterElementClass(TClassBuilder<TZEImg_Rectangle>("Img_Rectangle", "TZEImg_Rectangle",
                                                         "elements/draw/zeImg_Rectangle.h", TCreateKind::Plain)
                             .Integer<&TZEImg_Rectangle::Point1>("Point1", 0)
                             .Integer<&TZEImg_Rectangle::Point2>("Point2", 0)
                             .Boolean<&TZEImg_Rectangle::Point2AsOffset>("Point2AsOffset", false)
                             .Byte<&TZEImg_Rectangle::SetDrawSource>("DrawSource", 0, "SetDrawSource")
                             .Integer<&TZEImg_Rectangle::Size>("Size", 1)
                             .Integer<&TZEImg_Rectangle::CornerWidth>("CornerWidth", 0)
                             .Integer<&TZEImg_Rectangle::CornerHeight>("CornerHeight", 0)
                             .Color<&TZEImg_Rectangle::Color>("Color", clBlack)
                             .Color<&TZEImg_Rectangle::BgColor>("BgColor", clWhite)
                             .Byte<&TZEImg_Rectangle::Transparent>("Transparent", 0)
                             .Input<&TZEImg_Rectangle::Bitmap>("Bitmap", "Bitmap")
                             .Input<&TZEImg_Rectangle::Point1Link>("Point1", "Point1Link")
                             .Input<&TZEImg_Rectangle::Point2Link>("Point2", "Point2Link")
                             .Input<&TZEImg_Rectangle::CornerWidthLink>("CornerWidth", "CornerWidthLink")
                             .Input<&TZEImg_Rectangle::CornerHeightLink>("CornerHeight", "CornerHeightLink")
                             .Input<&TZEImg_Rectangle::BgColorLink>("BgColor", "BgColorLink")
                             .Input<&TZEImg_Rectangle::ColorLink>("Color", "ColorLink")
                             .Input<&TZEImg_Rectangle::SizeLink>("Size", "SizeLink")
                             .Output<&TZEImg_Rectangle::OnDraw>("OnDraw")
                             .Handler<&TZEImg_Rectangle::Draw>("Draw")
                             // The bitmap unless DrawSource names no target, the rest only
                             // when there is a target to draw on (BgColor when not
                             // Transparent); OnDraw whatever happened.
                             .Uses({{"Bitmap", TUse::Sometimes},
                                    {"Point1", TUse::Sometimes},
                                    {"Point2", TUse::Sometimes},
                                    {"CornerWidth", TUse::Sometimes},
                                    {"CornerHeight", TUse::Sometimes},
                                    {"BgColor", TUse::Sometimes},
                                    {"Color", TUse::Sometimes},
                                    {"Size", TUse::Sometimes},
                                    {"OnDraw", TUse::Always}})
                             .Done());

}  // namespace
