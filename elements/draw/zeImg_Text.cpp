#include "elements/draw/zeImg_Text.h"

#include "elements/ElementClass.h"
#include "platform/GdiScope.h"
#include "platform/vcl/Graphics.h"

TZEImg_Text::~TZEImg_Text() { delete Font; }

void TZEImg_Text::SetFont(const TFontRec& rec) {
    delete Font;
    // Cleared before the new font is made, so that if making it throws, the destructor does not
    // delete the old one twice.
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
        // Pulled before the font is checked, so the Text provider is asked even when nothing can
        // be written.
        AnsiString s = PullString(data, TextLink, Text);
        SetBkMode(TargetDC, TRANSPARENT);
        // Without a font there is no colour and nothing to write with.
        if (!Font) return;
        SetTextColor(TargetDC, ResolveColor(static_cast<std::int32_t>(Font->Color)));
        // The font is kept in screen pixels; on a target of another
        // resolution it is scaled for this one write.
        std::int32_t height = Font->FontHeight;
        // Height follows the vertical scale alone: -11 at ScaleY 1.5 gives -16.5, rounded to the
        // even -16.
        std::int32_t scaled = RoundEven(static_cast<long double>(height) * ScaleY);
        if (scaled != height) Font->FontHeight = scaled;
        {
            // The handle is taken after the height is set, and the inner block ends the selection
            // before the height changes back.
            TGdiSelection useFont(TargetDC, Font->Handle());
            TextOutA(TargetDC, x1, y1, s.c_str(), s.Length());
        }
        // Otherwise the next draw would scale the scaled height again: -11 at scale 2 would become
        // -22, then -44.
        Font->FontHeight = height;
    });
}

namespace {

[[maybe_unused]] const TElementClass& TextClass = RegisterElementClass(
    TClassBuilder<TZEImg_Text>("Img_Text", "TZEImg_Text", "elements/draw/zeImg_Text.h", TCreateKind::Plain)
        .Integer(ZE_MEMBER(TZEImg_Text, X), 0)
        .Integer(ZE_MEMBER(TZEImg_Text, Y), 0)
        .Byte("DrawSource", ZE_MEMBER(TZEImg_Text, SetDrawSource), 0)
        .Font("Font", ZE_MEMBER(TZEImg_Text, SetFont), FontRec("MS Sans Serif", 8, 0, clBlack, 1))
        .String(ZE_MEMBER(TZEImg_Text, Text), "")
        .Input(ZE_MEMBER(TZEImg_Text, Bitmap))
        .Input("X", ZE_MEMBER(TZEImg_Text, XLink))
        .Input("Y", ZE_MEMBER(TZEImg_Text, YLink))
        .Input("Text", ZE_MEMBER(TZEImg_Text, TextLink))
        .Output(ZE_MEMBER(TZEImg_Text, OnDraw))
        .Handler(ZE_MEMBER(TZEImg_Text, Draw))
        // The bitmap unless DrawSource names no target, the rest only when
        // there is a target to draw on; OnDraw whatever happened.
        .Uses({{"Bitmap", TUse::Sometimes},
               {"X", TUse::Sometimes},
               {"Y", TUse::Sometimes},
               {"Text", TUse::Sometimes},
               {"OnDraw", TUse::Always}})
        .Done());

}  // namespace
