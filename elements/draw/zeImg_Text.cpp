#include "elements/draw/zeImg_Text.h"

#include "elements/ElementClass.h"
#include "platform/GdiScope.h"
#include "platform/vcl/Graphics.h"

TZEImg_Text::~TZEImg_Text() { delete Font; }

void TZEImg_Text::SetFont(const TFontRec& rec) {
    delete Font;
    Font = nullptr;
    Font = kol::NewFont();
    Font->Color = rec.Color;
    ApplyFontStyle(Font, rec.Style);
    Font->FontName = rec.Name;
    Font->FontHeight = PointsToHeight(rec.Size);
    Font->FontCharset = rec.CharSet;
}

void TZEImg_Text::Draw(TData& data, std::uint16_t) {
    DrawFrame(data, [&] {
        ReadPosition(data);
        ScalePoints();
        AnsiString s = PullString(data, TextLink, Text);
        SetBkMode(TargetDC, TRANSPARENT);
        // Without a font there is no colour and nothing to write with.
        if (!Font) return;
        SetTextColor(TargetDC, ResolveColor(static_cast<std::int32_t>(Font->Color)));
        // The font is kept in screen pixels; on a target of another
        // resolution it is scaled for this one write.
        std::int32_t height = Font->FontHeight;
        std::int32_t scaled = RoundEven(static_cast<long double>(height) * ScaleY);
        if (scaled != height) Font->FontHeight = scaled;
        {
            TGdiSelection useFont(TargetDC, Font->Handle());
            TextOutA(TargetDC, x1, y1, s.c_str(), s.Length());
        }
        Font->FontHeight = height;
    });
}

namespace {

[[maybe_unused]] const TElementClass& TextClass = RegisterElementClass(
    TClassBuilder<TZEImg_Text>("Img_Text", "TZEImg_Text", "elements/draw/zeImg_Text.h", TCreateKind::Plain)
        .Integer<&TZEImg_Text::X>("X", 0)
        .Integer<&TZEImg_Text::Y>("Y", 0)
        .Byte<&TZEImg_Text::SetDrawSource>("DrawSource", 0, "SetDrawSource")
        .Font<&TZEImg_Text::SetFont>("Font", FontRec("MS Sans Serif", 8, 0, clBlack, 1), "SetFont")
        .String<&TZEImg_Text::Text>("Text", "")
        .Input<&TZEImg_Text::Bitmap>("Bitmap", "Bitmap")
        .Input<&TZEImg_Text::XLink>("X", "XLink")
        .Input<&TZEImg_Text::YLink>("Y", "YLink")
        .Input<&TZEImg_Text::TextLink>("Text", "TextLink")
        .Output<&TZEImg_Text::OnDraw>("OnDraw")
        .Handler<&TZEImg_Text::Draw>("Draw")
        // The bitmap unless DrawSource names no target, the rest only when
        // there is a target to draw on; OnDraw whatever happened.
        .Uses({{"Bitmap", TUse::Sometimes},
               {"X", TUse::Sometimes},
               {"Y", TUse::Sometimes},
               {"Text", TUse::Sometimes},
               {"OnDraw", TUse::Always}})
        .Done());

}  // namespace
