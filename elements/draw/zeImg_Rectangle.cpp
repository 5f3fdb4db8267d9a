/*
 * Draws one rounded rectangle for each event that reaches Draw, and registers the element's
 * description during static initialisation. DrawFrame resolves the target and the scale factors,
 * then runs the steps given here only if there is something to draw on. The steps pull their
 * inputs through the one shared data value, so moving a pull changes which input a chained value
 * feeds.
 */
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
        // Scales only the points that ReadCorners left in x1 to y2, so it must follow that call;
        // the corner ellipse keeps its unscaled size.
        ScalePoints();
        COLORREF color = ResolveColor(PullInteger(data, ColorLink, Color));
        std::int32_t width = PullInteger(data, SizeLink, Size);
        // The pen has one width for both axes, so the two factors are averaged: Size 1 with
        // factors 2 and 3 gives 2.5, which rounds to the even 2. A result of 0 still draws, as GDI
        // makes such a pen one pixel wide.
        int penWidth = RoundEven(static_cast<long double>(width) * (ScaleX + ScaleY) / 2);
        TGdiObject pen(CreatePen(PS_SOLID, penWidth, color));
        // Locals end in reverse order: both selections before the pen and brush they use, and all
        // of them before DrawFrame calls Finish. Declaring a selection above its object would
        // break this.
        TGdiSelection useBrush(TargetDC, brush);
        TGdiSelection usePen(TargetDC, pen);
        RoundRect(TargetDC, x1, y1, x2, y2, ellipseWidth, ellipseHeight);
    });
}

namespace {

// Uses looks its names up among the link fields described so far and throws on an unknown one, so
// it must stay below the Input and Output calls.
[[maybe_unused]] const TElementClass& RectangleClass =
    RegisterElementClass(TClassBuilder<TZEImg_Rectangle>("Img_Rectangle", "TZEImg_Rectangle",
                                                         "elements/draw/zeImg_Rectangle.h", TCreateKind::Plain)
                             .Integer(ZE_MEMBER(TZEImg_Rectangle, Point1), 0)
                             .Integer(ZE_MEMBER(TZEImg_Rectangle, Point2), 0)
                             .Boolean(ZE_MEMBER(TZEImg_Rectangle, Point2AsOffset), false)
                             .Byte("DrawSource", ZE_MEMBER(TZEImg_Rectangle, SetDrawSource), 0)
                             .Integer(ZE_MEMBER(TZEImg_Rectangle, Size), 1)
                             .Integer(ZE_MEMBER(TZEImg_Rectangle, CornerWidth), 0)
                             .Integer(ZE_MEMBER(TZEImg_Rectangle, CornerHeight), 0)
                             .Color(ZE_MEMBER(TZEImg_Rectangle, Color), clBlack)
                             .Color(ZE_MEMBER(TZEImg_Rectangle, BgColor), clWhite)
                             .Byte(ZE_MEMBER(TZEImg_Rectangle, Transparent), 0)
                             .Input(ZE_MEMBER(TZEImg_Rectangle, Bitmap))
                             .Input("Point1", ZE_MEMBER(TZEImg_Rectangle, Point1Link))
                             .Input("Point2", ZE_MEMBER(TZEImg_Rectangle, Point2Link))
                             .Input("CornerWidth", ZE_MEMBER(TZEImg_Rectangle, CornerWidthLink))
                             .Input("CornerHeight", ZE_MEMBER(TZEImg_Rectangle, CornerHeightLink))
                             .Input("BgColor", ZE_MEMBER(TZEImg_Rectangle, BgColorLink))
                             .Input("Color", ZE_MEMBER(TZEImg_Rectangle, ColorLink))
                             .Input("Size", ZE_MEMBER(TZEImg_Rectangle, SizeLink))
                             .Output(ZE_MEMBER(TZEImg_Rectangle, OnDraw))
                             .Handler(ZE_MEMBER(TZEImg_Rectangle, Draw))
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
