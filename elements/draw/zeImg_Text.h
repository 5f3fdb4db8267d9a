// The text element: on every Draw, one line of Text into the drawing target
// with its top-left corner at (X, Y), in its own font and the font's colour,
// on a transparent background.
#pragma once

#include "elements/draw/Img_Draw.h"
#include "platform/kol/Font.h"

class TZEImg_Text : public TZEDraw2P {
public:
    ~TZEImg_Text() override;

    // Owned; none until SetFont. Its height is the character height in
    // screen pixels (negative).
    kol::TFont* Font = nullptr;

    // Replaces Font with one made from the description.
    void SetFont(const TFontRec& rec);
    // Pulls Bitmap, X, Y, Text, in that order.
    void Draw(TData& data, std::uint16_t index);
};
