// The base of the drawing elements. Each Draw resolves the target of this
// one draw (a bitmap from a data link, a window or a raw device context),
// the factors that map screen pixels onto the target's resolution, decodes
// and scales the points, draws, gives back what it took, and passes the
// value that started the draw on through OnDraw.
//
// A data input whose value a property of the same name defaults is the
// property's name with Link appended (Point1 and Point1Link); the others are
// named after their value (Bitmap).
#pragma once

#include <cstdint>

#include "platform/kol/Bitmap.h"
#include "platform/vcl/Classes.h"
#include "platform/win32/Gdi.h"
#include "runtime/Share.h"

// A colour value as an RGB colour: a negative value is a system colour whose
// index is its low byte; any other value is returned unchanged. Unlike the
// class library's ColorToRGB, the high byte of an RGB value is not cleared:
// GDI reads the low three bytes only, so both draw alike.
COLORREF ResolveColor(std::int32_t color);

// A real taken to the nearest integer, halves to the even neighbour, in
// extended precision; kept within 32 bits (not a number gives 0).
std::int32_t RoundEven(long double value);

class TZEImg : public TObject {
public:
    // ---- Working values of the current draw
    double ScaleX = 0;  // target's horizontal resolution / screen's
    double ScaleY = 0;
    HDC TargetDC = 0;
    HWND TargetWindow = 0;                 // DrawSource 1: the window whose DC was taken
    kol::TBitmap* TargetBitmap = nullptr;  // DrawSource 0; borrowed
    // ---- Properties
    std::uint8_t DrawSource = 0;  // 0 bitmap, 1 window handle, 2 device-context handle
    // ---- Working points, in target pixels once scaled
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Of TZEDraw2PR: the corner ellipse of CornerWidth and CornerHeight, not scaled.
    std::int32_t ellipseWidth = 0, ellipseHeight = 0;
    // ---- Properties; each but Point2AsOffset and Transparent defaults the
    // data input of its name
    std::int32_t Point1 = 0;  // packed point: X in the low, Y in the high 16 bits
    std::int32_t Point2 = 0;
    bool Point2AsOffset = false;   // Point2 is relative to Point1
    std::int32_t Size = 0;         // pen width in screen pixels
    std::uint8_t Transparent = 0;  // nonzero: no fill
    std::int32_t Color = 0;        // pen colour
    std::int32_t BgColor = 0;      // fill colour
    AnsiString Text;
    // ---- Data inputs
    TPointLink TextLink;
    TPointLink Bitmap;  // dkBitmap (DrawSource 0), else an integer handle
    TPointLink SizeLink;
    TPointLink ColorLink;
    TPointLink BgColorLink;
    TPointLink Point1Link;
    TPointLink Point2Link;
    // ---- Output event: the value Draw received, unchanged
    TPointLink OnDraw;

    void SetDrawSource(std::uint8_t value) { DrawSource = value; }

    // Resolves TargetDC, ScaleX and ScaleY; false when there is nothing to
    // draw on (no or an empty bitmap, or an unknown DrawSource).
    bool Prepare(TData& data);
    // Gives back a window's device context.
    void Finish();
    // Point1 and Point2 into x1, y1, x2, y2.
    void ReadPoints(TData& data);
    void ScalePoints();

protected:
    // The frame of every Draw: Prepare, the element's own steps when ready,
    // then Finish and OnDraw with the value as it arrived, also when a step
    // throws (the exception goes on to the sender).
    template <class Steps>
    void DrawFrame(TData& data, Steps steps) {
        TData kept = data;
        try {
            if (Prepare(data)) steps();
        } catch (...) {
            Finish();
            PassOn(data, OnDraw, kept);
            throw;
        }
        Finish();
        PassOn(data, OnDraw, kept);
    }
};

// Placed at one position given as two integers.
class TZEDraw2P : public TZEImg {
public:
    std::int32_t X = 0;
    std::int32_t Y = 0;
    TPointLink XLink;
    TPointLink YLink;

    // X, then Y, into x1, y1.
    void ReadPosition(TData& data);
};

// Spanned by two points, with rounded corners.
class TZEDraw2PR : public TZEImg {
public:
    std::int32_t CornerWidth = 0;
    std::int32_t CornerHeight = 0;
    TPointLink CornerWidthLink;
    TPointLink CornerHeightLink;

    // ReadPoints, then CornerWidth, then CornerHeight.
    void ReadCorners(TData& data);
};
