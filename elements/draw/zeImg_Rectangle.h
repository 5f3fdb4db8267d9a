// The rectangle element: on every Draw, one rectangle with rounded corners
// into the drawing target, outlined in Color, Size pixels wide, filled with
// BgColor unless Transparent is set.
#pragma once

#include "elements/draw/Img_Draw.h"

class TZEImg_Rectangle : public TZEDraw2PR {
public:
    // Pulls Bitmap, Point1, Point2, CornerWidth, CornerHeight, BgColor (only
    // without Transparent), Color, Size, in that order: a chained incoming
    // value feeds them so.
    void Draw(TData& data, std::uint16_t index);
};
