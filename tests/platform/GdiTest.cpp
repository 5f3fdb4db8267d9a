// GDI over the toolkit's painter: handles and their table, selection, the
// rounded rectangle's geometry, text placement and decoding, fonts, and the
// device contexts of windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Layer.h"
#include "platform/kol/Bitmap.h"
#include "platform/kol/Font.h"
#include "platform/qt/TestSupport.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Gdi.h"
#include "tests/platform/PixelScan.h"

namespace {

using pixelscan::Box;
using pixelscan::Runs;

// A COLORREF keeps red in its lowest byte, then green, then blue, so red is 0x0000FF and not
// 0xFF0000 as in web colours.
constexpr COLORREF White = 0xFFFFFF;
constexpr COLORREF Black = 0x000000;
constexpr COLORREF Red = 0x0000FF;
constexpr COLORREF Green = 0x00FF00;

// The screen at 96 pixels per inch for every test, given back after.
class Gdi : public testing::Test {
protected:
    // Font sizes and device capabilities depend on the resolution, so it is fixed before a test
    // makes anything. The -1 pair in TearDown also undoes a resolution that a test set for itself.
    void SetUp() override { SetScreenPixelsPerInch(96, 96); }
    void TearDown() override { SetScreenPixelsPerInch(-1, -1); }
};

// A white 200 by 120 picture at the screen's resolution.
struct Canvas {
    // Has to be declared before dc, which is initialised from it; members are initialised in the
    // order of their declaration.
    platformtest::TImageDC image{200, 120, 96, 96, White};
    HDC dc = image.dc;
    // Gives the pixel scanning functions a way to read this picture. The result holds a pointer to
    // the canvas and must not outlive it.
    auto Pixels() const {
        return [this](int x, int y) { return image.Pixel(x, y); };
    }
    Box BoxOf(std::function<bool(COLORREF)> matches) const { return pixelscan::BoxOf(Pixels(), 200, 120, matches); }
    // The box around everything drawn in the ink colour, with the smoothed edges of letters
    // counted as ink. White is ruled out first, so that the untouched background does not stretch
    // the box.
    Box InkOf(COLORREF ink) const {
        return BoxOf([ink](COLORREF c) { return c != White && pixelscan::IsBlend(c, White, ink); });
    }
};

// The caller owns the font and deletes it. A negative height asks for a character height and a
// positive one for a cell height, a difference that one of the tests below measures.
HFONT MakeFont(LONG height, BYTE charSet = DEFAULT_CHARSET, LONG weight = FW_NORMAL) {
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = charSet;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    return CreateFontIndirectA(&lf);
}

// Text in a font that is made and deleted around it.
void Write(HDC dc, int x, int y, const char* text, HFONT font) {
    // The earlier font is selected again at the end, so that the caller's DeleteObject frees the
    // font at once instead of leaving it held by the device context. The background mode is not
    // put back and stays TRANSPARENT.
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
    SelectObject(dc, old);
}

// ---- Handles ----------------------------------------------------------------

TEST_F(Gdi, EveryEntryPointAnswersABadHandleWithItsFailureValue) {
    Canvas canvas;
    HDC dc = canvas.dc;
    HPEN pen = CreatePen(PS_SOLID, 1, Red);
    // Stands for a handle that nothing has given out. Device contexts and objects get the same
    // number, so each lookup has to fail in its own right.
    const HDC noDC = 0x7654321;
    const HGDIOBJ noObject = 0x7654321;
    RECT rect{0, 0, 10, 10};
    struct Case {
        const char* call;
        // Makes the call and tells whether it returned its failure value, which differs by
        // function: 0, FALSE or CLR_INVALID. The lambdas refer to locals of this test and
        // therefore run inside it. The FillRect case also passes a pen, a handle that exists but
        // is of the wrong kind.
        std::function<bool()> fails;
    } cases[] = {
        {"GetDC of no window", [] { return GetDC(0x7654321) == 0; }},
        {"ReleaseDC of no DC", [&] { return ReleaseDC(0, noDC) == 0; }},
        {"ReleaseDC of a DC not from GetDC", [&] { return ReleaseDC(0, dc) == 0; }},
        {"GetDeviceCaps of no DC", [&] { return GetDeviceCaps(noDC, LOGPIXELSX) == 0; }},
        {"GetDeviceCaps of an unknown index", [&] { return GetDeviceCaps(dc, 12) == 0; }},
        {"GetStockObject of an unknown index", [] { return GetStockObject(9) == 0 && GetStockObject(-1) == 0; }},
        {"CreateFontIndirectA of nothing", [] { return CreateFontIndirectA(nullptr) == 0; }},
        {"DeleteObject of no object", [&] { return DeleteObject(0) == FALSE && DeleteObject(noObject) == FALSE; }},
        {"SelectObject into no DC", [&] { return SelectObject(noDC, pen) == 0; }},
        {"SelectObject of no object", [&] { return SelectObject(dc, noObject) == 0 && SelectObject(dc, 0) == 0; }},
        {"GetCurrentObject of no DC", [&] { return GetCurrentObject(noDC, OBJ_PEN) == 0; }},
        {"GetCurrentObject of an unknown type", [&] { return GetCurrentObject(dc, 99) == 0; }},
        {"SetBkMode of no DC", [&] { return SetBkMode(noDC, TRANSPARENT) == 0 && GetBkMode(noDC) == 0; }},
        {"SetBkMode of an unknown mode", [&] { return SetBkMode(dc, 3) == 0; }},
        {"SetTextColor of no DC",
         [&] { return SetTextColor(noDC, Red) == CLR_INVALID && GetTextColor(noDC) == CLR_INVALID; }},
        {"SetBkColor of no DC", [&] { return SetBkColor(noDC, Red) == CLR_INVALID; }},
        {"RoundRect on no DC", [&] { return RoundRect(noDC, 0, 0, 10, 10, 2, 2) == FALSE; }},
        {"TextOutA on no DC", [&] { return TextOutA(noDC, 0, 0, "a", 1) == FALSE; }},
        {"TextOutA of no text", [&] { return TextOutA(dc, 0, 0, nullptr, 1) == FALSE; }},
        {"TextOutA of a negative length", [&] { return TextOutA(dc, 0, 0, "a", -1) == FALSE; }},
        {"GetTextExtentPoint32A on no DC",
         [&] {
             SIZE size;
             return GetTextExtentPoint32A(noDC, "a", 1, &size) == FALSE;
         }},
        {"GetTextExtentPoint32A of no text",
         [&] {
             SIZE size;
             return GetTextExtentPoint32A(dc, nullptr, 1, &size) == FALSE;
         }},
        {"GetTextExtentPoint32A into nothing", [&] { return GetTextExtentPoint32A(dc, "a", 1, nullptr) == FALSE; }},
        {"FillRect of no brush", [&] { return FillRect(dc, &rect, noObject) == 0 && FillRect(dc, &rect, pen) == 0; }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.fails()) << c.call;
    DeleteObject(pen);
}

TEST_F(Gdi, SelectObjectReplacesItsKindOnlyAndReturnsThePrevious) {
    Canvas canvas;
    HDC dc = canvas.dc;
    // A new device context starts with these stock objects; the first three selections below must
    // return exactly them.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));

    HPEN pen = CreatePen(PS_SOLID, 3, Red);
    HPEN other = CreatePen(PS_DASH, 1, Green);
    HBRUSH brush = CreateSolidBrush(Green);
    HFONT font = MakeFont(-20);
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
    // A second pen pushes out the first pen and nothing else: the brush and the font chosen before
    // it are still current afterwards.
    EXPECT_EQ(SelectObject(dc, other), pen);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), other);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
    // Three of the four are still selected here. Deleting them is allowed, and they go when the
    // canvas does.
    for (HGDIOBJ object : {pen, other, brush, font}) DeleteObject(object);
}

TEST_F(Gdi, TheTableCountsCreatedObjectsAndNeverStockOnes) {
    // The counts are compared with this starting value and not with zero, since objects from
    // outside the test may be in the table.
    int before = GdiObjectCount();
    HPEN pen = CreatePen(PS_SOLID, 1, Red);
    HBRUSH brush = CreateSolidBrush(Red);
    HFONT font = MakeFont(-12);
    ASSERT_NE(font, 0u);
    EXPECT_EQ(GdiObjectCount(), before + 3);

    HGDIOBJ hollow = GetStockObject(NULL_BRUSH);
    ASSERT_NE(hollow, 0u);
    EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), hollow);
    // Deleting a stock object reports success but changes nothing: the same handle is still given
    // out and the count stays. Code can therefore delete whatever brush it was given without
    // asking where it came from.
    EXPECT_TRUE(DeleteObject(hollow));
    EXPECT_EQ(GetStockObject(NULL_BRUSH), hollow);
    EXPECT_EQ(GdiObjectCount(), before + 3);

    for (HGDIOBJ object : {pen, brush, font}) EXPECT_TRUE(DeleteObject(object));
    EXPECT_FALSE(DeleteObject(pen));  // once only
    EXPECT_EQ(GdiObjectCount(), before);
}

struct HeldCase {
    const char* name;
    bool pen;           // else a brush
    bool endByRelease;  // else by selecting the stock object back
    // Looked at only when the object ends by reselecting. The checks after RestoreDC ask for the
    // current pen, so a case with this set has to be a pen.
    bool saved;         // held by a saved state as well
};

// As on Windows: deleting an object that a device context holds succeeds, it
// draws on until no device context holds it, and then it goes.
TEST_F(Gdi, AnObjectDeletedWhileSelectedDrawsOnUntilItIsDeselected) {
    const HeldCase cases[] = {
        {"pen deselected", true, false, false},
        {"brush deselected", false, false, false},
        {"pen of a device context that goes", true, true, false},
        {"brush of a device context that goes", false, true, false},
        {"pen held by a saved state", true, false, true},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the canvas exists. The later expectation of exactly one more shows that the
        // device context itself is not counted.
        int before = GdiObjectCount();
        // On the heap, so that a case can destroy the device context in the middle of the test.
        auto canvas = std::make_unique<Canvas>();
        HDC dc = canvas->dc;
        HGDIOBJ object = c.pen ? CreatePen(PS_SOLID, 1, Red) : CreateSolidBrush(Red);
        HGDIOBJ stock = c.pen ? GetStockObject(BLACK_PEN) : GetStockObject(WHITE_BRUSH);
        ASSERT_EQ(SelectObject(dc, object), stock);
        // Must come after the selection and before the deletion, so that the saved state holds the
        // object as well.
        int saved = c.saved ? SaveDC(dc) : 0;
        EXPECT_TRUE(DeleteObject(object));
        // Deletion has succeeded, yet the object is still in the table because the device context
        // uses it.
        EXPECT_EQ(GdiObjectCount(), before + 1);
        EXPECT_EQ(GetCurrentObject(dc, c.pen ? OBJ_PEN : OBJ_BRUSH), object);
        EXPECT_TRUE(RoundRect(dc, 10, 10, 50, 40, 0, 0));
        // The rectangle's left edge is at x = 10 and row 25 crosses its middle. The object under
        // test gives one of the two pixels its red; the stock pen or brush gives the other its
        // black or white.
        EXPECT_EQ(canvas->image.Pixel(10, 25), c.pen ? Red : Black);  // the outline
        EXPECT_EQ(canvas->image.Pixel(30, 25), c.pen ? White : Red);  // the inside
        if (c.endByRelease) {
            // The device context is the last holder, so destroying it must free the object.
            canvas.reset();
        } else {
            EXPECT_EQ(SelectObject(dc, stock), object);
            if (c.saved) {
                // The saved state still holds it.
                EXPECT_EQ(GdiObjectCount(), before + 1);
                // Restoring selects the deleted pen once more and uses up the saved state. The
                // device context is then the only holder, so the next selection of the stock pen
                // lets the pen go.
                EXPECT_TRUE(RestoreDC(dc, saved));
                EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), object);
                EXPECT_EQ(SelectObject(dc, stock), object);
            }
        }
        EXPECT_EQ(GdiObjectCount(), before);
        // Deletion succeeds once; now that the object is gone the handle is refused, both here and
        // by SelectObject.
        EXPECT_FALSE(DeleteObject(object));
        if (canvas) {
            EXPECT_EQ(SelectObject(canvas->dc, object), 0u);
        }
    }
}

TEST_F(Gdi, AnObjectDeletedWhileNotSelectedGoesAtOnce) {
    Canvas canvas;
    int before = GdiObjectCount();
    HPEN pen = CreatePen(PS_SOLID, 1, Red);
    // Selected and deselected first, to show that past use does not delay the deletion; only a
    // current or saved selection does.
    SelectObject(canvas.dc, pen);
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GdiObjectCount(), before);
    EXPECT_EQ(SelectObject(canvas.dc, pen), 0u);
}

struct PenStyleCase {
    const char* name;
    int style;
    bool isStockNullPen;
};

// As on Windows: PS_NULL is the stock null pen, an unknown style is solid.
TEST_F(Gdi, CreatePenTakesEveryStyle) {
    const PenStyleCase cases[] = {
        {"PS_NULL", PS_NULL, true},
        {"one beyond the styles", PS_INSIDEFRAME + 1, false},
        {"far beyond", 99, false},
        {"negative", -1, false},
    };
    for (const PenStyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        int before = GdiObjectCount();
        HPEN pen = CreatePen(c.style, 1, Red);
        ASSERT_NE(pen, 0u);
        EXPECT_EQ(pen == GetStockObject(NULL_PEN), c.isStockNullPen);
        // The stock pen adds nothing to the table, while every other style, known or not, makes a
        // new object.
        EXPECT_EQ(GdiObjectCount(), before + (c.isStockNullPen ? 0 : 1));
        SelectObject(canvas.dc, pen);
        SelectObject(canvas.dc, GetStockObject(NULL_BRUSH));
        RoundRect(canvas.dc, 10, 10, 50, 40, 0, 0);
        // The top edge runs from 10 to 49, because the right side 50 is excluded. One unbroken run
        // is what shows that an unknown style is solid.
        const Runs drawn = c.isStockNullPen ? Runs{} : Runs{{10, 49}};
        EXPECT_EQ(pixelscan::RowRuns(canvas.Pixels(), 10, 0, 200, Red), drawn);
        // Without this the pen would still be held after its deletion, and the count below would
        // be one too high.
        SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
        EXPECT_TRUE(DeleteObject(pen));
        EXPECT_EQ(GdiObjectCount(), before);
    }
}

TEST_F(Gdi, EveryDeviceContextHasAResolution) {
    // The two axes differ on purpose, so that a mix-up of them would show.
    platformtest::TImageDC sharp(4, 4, 192, 144);
    EXPECT_EQ(GetDeviceCaps(sharp.dc, LOGPIXELSX), 192);
    EXPECT_EQ(GetDeviceCaps(sharp.dc, LOGPIXELSY), 144);

    // Bitmaps and the screen follow the screen.
    kol::TBitmap bitmap(4, 4);
    HDC screen = GetDC(0);
    // Changed after the bitmap and the screen's device context were made: both must report the new
    // values, so the resolution may not be fixed at creation.
    SetScreenPixelsPerInch(120, 110);
    for (HDC dc : {bitmap.Canvas()->Handle(), screen}) {
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 120);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 110);
    }
    EXPECT_EQ(ReleaseDC(0, screen), 1);
}

TEST_F(Gdi, SaveDCKeepsTheSelectionAndRestoreDCPutsItBack) {
    Canvas canvas;
    HDC dc = canvas.dc;
    HPEN pen = CreatePen(PS_SOLID, 1, Red);
    int saved = SaveDC(dc);
    SelectObject(dc, pen);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Red);
    // Undoes the pen, the background mode and the text colour in one call. It also deselects the
    // pen, which DeleteObject can then free at once.
    EXPECT_TRUE(RestoreDC(dc, saved));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetTextColor(dc), Black);
    DeleteObject(pen);
}

// ---- Rounded rectangles -------------------------------------------------------

// The red pixels of the middle row of a rectangle from (10, 10) to (50, 40).
struct Outline {
    // Also becomes the last part of the test's name, where the test library accepts only letters,
    // digits and underscores and wants each name once.
    const char* name;
    int penStyle;
    int penWidth;
    bool filled;
    Runs middleRow;     // row 25, as first and last x of each red run
    Runs middleColumn;  // column 30, as first and last y
};

class RoundRectGeometry : public Gdi, public testing::WithParamInterface<Outline> {};

TEST_P(RoundRectGeometry, CoversThePixelsGdiCovers) {
    const Outline& o = GetParam();
    Canvas canvas;
    // A stock pen or brush may take the place of a created one. The DeleteObject calls at the end
    // need no distinction, since deleting stock objects has no effect.
    HPEN pen = o.penStyle == PS_NULL ? GetStockObject(NULL_PEN) : CreatePen(o.penStyle, o.penWidth, Red);
    HBRUSH brush = o.filled ? CreateSolidBrush(Red) : GetStockObject(NULL_BRUSH);
    SelectObject(canvas.dc, pen);
    SelectObject(canvas.dc, brush);
    // A corner size of 0 by 0 gives square corners, and row 25 and column 30 cross the sides far
    // from them, so the runs show the pen's thickness alone.
    EXPECT_TRUE(RoundRect(canvas.dc, 10, 10, 50, 40, 0, 0));
    // An unfilled rectangle gives two runs, one for each side. A pen of width w starts w / 2,
    // rounded down, before the outline: width 5 covers 8 to 12 around x = 10, and width 4 covers 8
    // to 11. With a brush of the same colour the runs join into one.
    EXPECT_EQ(pixelscan::RowRuns(canvas.Pixels(), 25, 0, 200, Red), o.middleRow);
    EXPECT_EQ(pixelscan::ColumnRuns(canvas.Pixels(), 30, 0, 120, Red), o.middleColumn);
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
}

INSTANTIATE_TEST_SUITE_P(
    Pens, RoundRectGeometry,
    testing::Values(
        // Right and bottom excluded: a one-pixel pen ends on 49 and 39.
        Outline{"OnePixel", PS_SOLID, 1, false, {{10, 10}, {49, 49}}, {{10, 10}, {39, 39}}},
        Outline{"WidthZeroIsOnePixel", PS_SOLID, 0, false, {{10, 10}, {49, 49}}, {{10, 10}, {39, 39}}},
        // Centred on that outline.
        Outline{"FivePixelsCentred", PS_SOLID, 5, false, {{8, 12}, {47, 51}}, {{8, 12}, {37, 41}}},
        // An even width gives its extra pixel to the left and top, as Windows does.
        Outline{"TwoPixels", PS_SOLID, 2, false, {{9, 10}, {48, 49}}, {{9, 10}, {38, 39}}},
        Outline{"FourPixels", PS_SOLID, 4, false, {{8, 11}, {47, 50}}, {{8, 11}, {37, 40}}},
        Outline{"SixPixels", PS_SOLID, 6, false, {{7, 12}, {46, 51}}, {{7, 12}, {36, 41}}},
        // A negative width is its absolute value.
        Outline{"MinusFiveIsFive", PS_SOLID, -5, false, {{8, 12}, {47, 51}}, {{8, 12}, {37, 41}}},
        Outline{"MinusTwoIsTwo", PS_SOLID, -2, false, {{9, 10}, {48, 49}}, {{9, 10}, {38, 39}}},
        Outline{"MinusOneIsOne", PS_SOLID, -1, false, {{10, 10}, {49, 49}}, {{10, 10}, {39, 39}}},
        Outline{"InsideFrame", PS_INSIDEFRAME, 5, false, {{10, 14}, {45, 49}}, {{10, 14}, {35, 39}}},
        Outline{"PenAndBrush", PS_SOLID, 1, true, {{10, 49}}, {{10, 39}}},
        // Without a pen the fill stops one pixel short.
        Outline{"BrushOnly", PS_NULL, 0, true, {{10, 48}}, {{10, 38}}}),
    [](const testing::TestParamInfo<Outline>& info) { return std::string(info.param.name); });

struct ThinCase {
    const char* name;
    RECT rect;
    int penStyle;
    int penWidth;
    // Right and bottom are excluded here, unlike in the runs above. A five-pixel pen around the
    // single column 10 covers 8 to 12, so its box goes from 8 to 13. An empty box means that
    // nothing is drawn.
    Box ink;  // every red pixel
};

// A one-pixel separator or bar is drawn; an empty rectangle is not.
TEST_F(Gdi, RectanglesOnePixelWideOrHighAreDrawn) {
    const ThinCase cases[] = {
        {"one pixel wide", {10, 10, 11, 40}, PS_SOLID, 1, {10, 10, 11, 40}},
        {"one pixel high", {10, 10, 50, 11}, PS_SOLID, 1, {10, 10, 50, 11}},
        {"one pixel square", {10, 10, 11, 11}, PS_SOLID, 1, {10, 10, 11, 11}},
        {"one pixel wide, five-pixel pen", {10, 10, 11, 40}, PS_SOLID, 5, {8, 8, 13, 42}},
        {"one pixel square, five-pixel pen", {10, 10, 11, 11}, PS_SOLID, 5, {8, 8, 13, 13}},
        {"one pixel high, two-pixel pen", {10, 10, 50, 11}, PS_SOLID, 2, {9, 9, 50, 11}},
        {"no width", {10, 10, 10, 40}, PS_SOLID, 1, {}},
        {"no height", {10, 10, 50, 10}, PS_SOLID, 5, {}},
        // Without a pen GDI fills one pixel short: nothing is left.
        {"one pixel wide, no pen", {10, 10, 11, 40}, PS_NULL, 0, {}},
    };
    for (const ThinCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        HPEN pen = c.penStyle == PS_NULL ? GetStockObject(NULL_PEN) : CreatePen(c.penStyle, c.penWidth, Red);
        HBRUSH brush = CreateSolidBrush(Red);
        SelectObject(canvas.dc, pen);
        SelectObject(canvas.dc, brush);
        // Success is expected even where nothing is drawn, as for a rectangle without width.
        EXPECT_TRUE(RoundRect(canvas.dc, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, 0, 0));
        EXPECT_EQ(canvas.BoxOf([](COLORREF p) { return p == Red; }), c.ink);
        // No pixel may have a colour in between: straight edges are drawn without smoothing,
        // otherwise a thin line would look blurred.
        EXPECT_EQ(canvas.BoxOf([](COLORREF p) { return p != Red && p != White; }), Box{});
        SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
        SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

struct DashCase {
    const char* name;
    int style;
    int width;
    // Begins with a drawn stretch, so even positions are drawn and odd ones are gaps.
    std::vector<int> pattern;  // on, off, on, off... in pixels
};

// Runs of the pattern from x along a row, repeated up to (excluded) end.
Runs PatternRuns(const std::vector<int>& pattern, int x, int end, bool on) {
    Runs runs;
    for (std::size_t i = 0; x < end; i = (i + 1) % pattern.size()) {
        // Cuts the last stretch off at the end: the single entry 1000 becomes one run from 10 to
        // 57 and leaves no gaps.
        int last = std::min(x + pattern[i], end) - 1;
        if ((i % 2 == 0) == on) runs.push_back({x, last});
        x = last + 1;
    }
    return runs;
}

// Cosmetic styled pens use Windows' lengths; the gaps take the background
// colour under OPAQUE and are left under TRANSPARENT.
TEST_F(Gdi, StyledPensUseWindowsLengthsAndTheBackgroundModeFillsTheGaps) {
    const DashCase cases[] = {
        {"PS_DASH", PS_DASH, 1, {18, 6}},
        {"PS_DOT", PS_DOT, 1, {3, 3}},
        {"PS_DASHDOT", PS_DASHDOT, 1, {9, 6, 3, 6}},
        {"PS_DASHDOTDOT", PS_DASHDOTDOT, 1, {9, 3, 3, 3, 3, 3}},
        {"width 0 is one pixel", PS_DASH, 0, {18, 6}},
        {"wider pens are solid", PS_DASH, 3, {1000}},
    };
    // Two periods of the longest pattern along the top edge, from its left end.
    constexpr int left = 10, end = left + 48;
    for (const DashCase& c : cases) {
        for (int mode : {OPAQUE, TRANSPARENT}) {
            SCOPED_TRACE(std::string(c.name) + (mode == OPAQUE ? " opaque" : " transparent"));
            Canvas canvas;
            HPEN pen = CreatePen(c.style, c.width, Red);
            SelectObject(canvas.dc, pen);
            SelectObject(canvas.dc, GetStockObject(NULL_BRUSH));
            SetBkMode(canvas.dc, mode);
            // A colour that neither the pen nor the canvas has, so that filled gaps can be told
            // from untouched ones.
            SetBkColor(canvas.dc, Green);
            RoundRect(canvas.dc, left, 10, 190, 100, 0, 0);
            EXPECT_EQ(pixelscan::RowRuns(canvas.Pixels(), 10, left, end, Red), PatternRuns(c.pattern, left, end, true));
            // Under TRANSPARENT no green at all is expected, as the canvas shows through the gaps.
            Runs gaps = mode == OPAQUE ? PatternRuns(c.pattern, left, end, false) : Runs{};
            EXPECT_EQ(pixelscan::RowRuns(canvas.Pixels(), 10, left, end, Green), gaps);
            // The inside and the outside are left as they were.
            EXPECT_EQ(canvas.image.Pixel(100, 50), White);
            EXPECT_EQ(canvas.image.Pixel(100, 5), White);
            SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
            DeleteObject(pen);
        }
    }
}

TEST_F(Gdi, AHollowRectangleLeavesItsInsideAsItWas) {
    // The canvas is green rather than white, so that an inside wrongly filled with the default
    // white brush would be noticed.
    platformtest::TImageDC image(100, 80, 96, 96, Green);
    HPEN pen = CreatePen(PS_SOLID, 5, Red);
    SelectObject(image.dc, pen);
    SelectObject(image.dc, GetStockObject(NULL_BRUSH));
    RoundRect(image.dc, 10, 10, 90, 70, 5, 5);
    auto pixels = [&](int x, int y) { return image.Pixel(x, y); };
    // The outline runs from 10 to 89 and from 10 to 69; the five-pixel pen adds two pixels on each
    // side, which gives 8 to 91 and 8 to 71, or 92 and 72 as excluded ends.
    EXPECT_EQ(pixelscan::BoxOf(pixels, 100, 80, [](COLORREF c) { return c != Green; }), (Box{8, 8, 92, 72}));
    EXPECT_EQ(pixelscan::BoxOf(pixels, 100, 80, [](COLORREF c) { return c != Red && c != Green; }), Box{});
    EXPECT_EQ(pixelscan::CountOf(pixels, 100, 80, [](COLORREF c) { return c == Red; }) +
                  pixelscan::CountOf(pixels, 100, 80, [](COLORREF c) { return c == Green; }),
              100 * 80);
    EXPECT_EQ(image.Pixel(50, 40), Green);
    // The left side covers x = 8 to 12, so this is the first pixel inside it.
    EXPECT_EQ(image.Pixel(13, 40), Green);
    SelectObject(image.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST_F(Gdi, CornersAreQuartersOfTheCornerEllipse) {
    struct Case {
        // The full width and height of the ellipse, not its radii: with 20 by 20 each corner takes
        // up 10 pixels along either side.
        int cornerWidth, cornerHeight;
        bool cornerPixelDrawn;
    } cases[] = {{0, 0, true},
                 {20, 20, false},
                 // Corners of 1 or 2 pixels are square, as on Windows.
                 {1, 1, true},
                 {2, 2, true},
                 {2, 20, true},
                 {20, 2, true},
                 {-2, -2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("corner " + std::to_string(c.cornerWidth) + " by " + std::to_string(c.cornerHeight));
        Canvas canvas;
        HPEN pen = CreatePen(PS_SOLID, 1, Red);
        SelectObject(canvas.dc, pen);
        SelectObject(canvas.dc, GetStockObject(NULL_BRUSH));
        RoundRect(canvas.dc, 10, 10, 50, 40, c.cornerWidth, c.cornerHeight);
        // The outermost pixel tells a square corner from a round one: a curve passes inside it.
        // The two points after it lie on the straight parts for every size in the table.
        EXPECT_EQ(canvas.image.Pixel(10, 10) == Red, c.cornerPixelDrawn);
        EXPECT_EQ(canvas.image.Pixel(30, 10), Red);  // the straight edge
        EXPECT_EQ(canvas.image.Pixel(10, 25), Red);
        SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

TEST_F(Gdi, SwappedCornersDrawTheSameRectangle) {
    Canvas straight, swapped;
    // The default pen is black already, so with this brush the whole rectangle is of one colour
    // and its box can be compared directly.
    for (Canvas* c : {&straight, &swapped}) SelectObject(c->dc, GetStockObject(BLACK_BRUSH));
    RoundRect(straight.dc, 10, 10, 50, 40, 6, 6);
    // The right and bottom sides stay excluded when the corners are swapped: the box must end at
    // 50 and 40 here too, not shift by a pixel.
    RoundRect(swapped.dc, 50, 40, 10, 10, 6, 6);
    EXPECT_EQ(straight.BoxOf([](COLORREF c) { return c == Black; }), (Box{10, 10, 50, 40}));
    EXPECT_EQ(swapped.BoxOf([](COLORREF c) { return c == Black; }), (Box{10, 10, 50, 40}));
}

// ---- Text ------------------------------------------------------------------------

TEST_F(Gdi, TextHasTheTopLeftOfItsCellAtThePoint) {
    Canvas atOrigin, moved;
    HFONT font = MakeFont(-32);
    Write(atOrigin.dc, 0, 0, "Hello", font);
    Write(moved.dc, 20, 30, "Hello", font);
    Box ink = atOrigin.InkOf(Black);
    ASSERT_FALSE(ink.Empty());
    // All of it below and right of the point, the capitals' top close under it.
    EXPECT_GE(ink.top, 0);
    // The limits are fractions of the ink's own height, so the test does not depend on the exact
    // measures of the font.
    EXPECT_LT(ink.top, ink.Height() / 2);
    EXPECT_LT(ink.left, ink.Height() / 2);
    // Moving the text must shift the ink by exactly 20 and 30 pixels and leave its shape alone.
    EXPECT_EQ(moved.InkOf(Black), (Box{ink.left + 20, ink.top + 30, ink.right + 20, ink.bottom + 30}));
    DeleteObject(font);
}

TEST_F(Gdi, TheBackgroundModeDecidesWhetherTheCellIsFilled) {
    HFONT font = MakeFont(-24);
    struct Case {
        int mode;
        bool filled;
    } cases[] = {{OPAQUE, true}, {TRANSPARENT, false}};
    for (const Case& c : cases) {
        Canvas canvas;
        SelectObject(canvas.dc, font);
        SetBkMode(canvas.dc, c.mode);
        SetBkColor(canvas.dc, Green);
        SetTextColor(canvas.dc, Red);
        TextOutA(canvas.dc, 20, 30, "Hello", 5);
        // Only pure green counts as background, which leaves out the letters and their smoothed
        // edges.
        Box background = canvas.BoxOf([](COLORREF p) { return p == Green; });
        EXPECT_EQ(!background.Empty(), c.filled) << "mode " << c.mode;
        if (c.filled) {
            // The filled cell starts at the very point given to TextOutA, while the ink may start
            // further in.
            EXPECT_EQ(background.left, 20);
            EXPECT_EQ(background.top, 30);
        }
        EXPECT_FALSE(canvas.InkOf(Red).Empty()) << "mode " << c.mode;
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    }
    DeleteObject(font);
}

TEST_F(Gdi, TheTextExtentIsTheCellThatOpaqueTextFillsOnEveryDeviceContext) {
    HFONT font = MakeFont(-24);
    Canvas canvas;
    SelectObject(canvas.dc, font);
    SetBkColor(canvas.dc, Green);
    TextOutA(canvas.dc, 20, 30, "Hello", 5);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, "Hello", 5, &size));
    // Everything that is not white, letters and background alike. That it equals the measured size
    // also shows that no letter sticks out of the cell.
    Box cell = canvas.BoxOf([](COLORREF p) { return p != White; });
    EXPECT_EQ(cell, (Box{20, 30, 20 + static_cast<int>(size.cx), 30 + static_cast<int>(size.cy)}));
    // The screen's device context draws nothing but measures alike.
    HDC screen = GetDC(0);
    SelectObject(screen, font);
    // The size for the empty text starts as 5 by 5, so a call that reported success without
    // writing anything would be caught. The expected result has no width but the full height of a
    // line.
    SIZE onScreen, empty{5, 5}, longer;
    EXPECT_TRUE(GetTextExtentPoint32A(screen, "Hello", 5, &onScreen));
    EXPECT_TRUE(GetTextExtentPoint32A(screen, "", 0, &empty));
    EXPECT_TRUE(GetTextExtentPoint32A(screen, "Hello, world", 12, &longer));
    EXPECT_EQ((std::vector<LONG>{onScreen.cx, onScreen.cy}), (std::vector<LONG>{size.cx, size.cy}));
    EXPECT_EQ((std::vector<LONG>{empty.cx, empty.cy}), (std::vector<LONG>{0, size.cy}));
    EXPECT_GT(longer.cx, size.cx);
    ReleaseDC(0, screen);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST_F(Gdi, TextBytesAreDecodedWithTheFontsCharacterSet) {
    // "\xC0\xE1\xE2" is Cyrillic in Windows-1251 and Latin with accents in
    // Windows-1252; the default character set uses the layer's 1251.
    const char* bytes = "\xC0\xE1\xE2";
    // Same bytes, same place and same face: the character set is the one thing that varies, so a
    // difference in the pictures comes from the decoding.
    auto draw = [&](BYTE charSet, Canvas& canvas) {
        HFONT font = MakeFont(-30, charSet);
        Write(canvas.dc, 10, 10, bytes, font);
        DeleteObject(font);
    };
    Canvas cyrillic, byDefault, western;
    draw(RUSSIAN_CHARSET, cyrillic);
    draw(DEFAULT_CHARSET, byDefault);
    draw(ANSI_CHARSET, western);
    int same = 0, differ = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            if (cyrillic.image.Pixel(x, y) == byDefault.image.Pixel(x, y)) ++same;
            if (cyrillic.image.Pixel(x, y) != western.image.Pixel(x, y)) ++differ;
        }
    EXPECT_FALSE(cyrillic.InkOf(Black).Empty());
    // The default set must match the Russian one in every one of the 24000 pixels. For the western
    // one more than 20 differing pixels are asked for, so that a stray pixel does not count as
    // other letters.
    EXPECT_EQ(same, 200 * 120);
    EXPECT_GT(differ, 20);
}

TEST_F(Gdi, ANegativeHeightIsTheCharacterHeightAndAPositiveTheCell) {
    // Measures the height of capital H, which has flat ends and no part below the baseline, so the
    // result follows the font size closely.
    auto inkHeight = [](LONG height, LONG weight = FW_NORMAL) {
        Canvas canvas;
        HFONT font = MakeFont(height, DEFAULT_CHARSET, weight);
        Write(canvas.dc, 5, 5, "HHH", font);
        DeleteObject(font);
        return canvas.InkOf(Black).Height();
    };
    int em32 = inkHeight(-32), em64 = inkHeight(-64), cell32 = inkHeight(32);
    ASSERT_GT(em32, 0);
    // A cell holds the character and the space above and below it.
    EXPECT_LT(cell32, em32);
    // Doubling the size should double the ink, but heights are whole pixels, so a small deviation
    // is allowed: 47 against 24 gives about 1.96 and passes.
    EXPECT_NEAR(static_cast<double>(em64) / em32, 2.0, 0.15);
    // 0 is a usable default.
    EXPECT_GT(inkHeight(0), 4);
}

TEST_F(Gdi, BoldTextHasMoreInk) {
    auto ink = [](LONG weight) {
        Canvas canvas;
        HFONT font = MakeFont(-32, DEFAULT_CHARSET, weight);
        Write(canvas.dc, 5, 5, "Zelmo", font);
        DeleteObject(font);
        // Counts fully black pixels only, so the grey edges of the letters do not enter the
        // comparison.
        return pixelscan::CountOf(canvas.Pixels(), 200, 120, [](COLORREF c) { return c == Black; });
    };
    // Bold needs more than a quarter extra: where the normal weight has 1000 black pixels, it must
    // have at least 1251.
    EXPECT_GT(ink(FW_BOLD), ink(FW_NORMAL) * 5 / 4);
}

// ---- The object library's font ---------------------------------------------------------

TEST_F(Gdi, AKolFontKeepsItsHandleUntilItsDescriptionChanges) {
    // The inner block destroys both fonts before the last count, which then shows that each of
    // them freed its object.
    int before = GdiObjectCount();
    {
        kol::TFont font;
        font.FontName = "DejaVu Sans";
        font.FontHeight = -20;
        HFONT first = font.Handle();
        ASSERT_NE(first, 0u);
        // Asking again without a change returns the same handle, and the count confirms that no
        // second object was made.
        EXPECT_EQ(font.Handle(), first);
        EXPECT_EQ(GdiObjectCount(), before + 1);

        // The change makes the next Handle() call give a new object in place of the old one, so a
        // handle fetched before a change must not be used after it.
        font.FontHeight = -40;
        HFONT second = font.Handle();
        EXPECT_NE(second, first);
        EXPECT_EQ(GdiObjectCount(), before + 1);  // the old one went

        // The copy has an object of its own with the same description. If both shared one handle,
        // destroying either font would take it from the other.
        kol::TFont copy(font);
        EXPECT_NE(copy.Handle(), second);
        EXPECT_EQ(GdiObjectCount(), before + 2);
    }
    EXPECT_EQ(GdiObjectCount(), before);
}

// ---- Device contexts of windows --------------------------------------------------------

class WindowDC : public Gdi {
protected:
    void SetUp() override {
        // Comes first, so that the form is made at the fixed resolution; TearDown goes the other
        // way and deletes the form before giving the resolution back.
        Gdi::SetUp();
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 200, 150);
        form->Show();
        platformtest::ProcessEvents();
    }
    void TearDown() override {
        delete form;
        Gdi::TearDown();
    }
    // A red block from (20, 20) to (60, 50) through the window's own DC.
    void DrawBlock() {
        HDC dc = GetDC(form->Handle());
        // Ends only this function when it fails, not the test that called it.
        ASSERT_NE(dc, 0u);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
        HBRUSH brush = CreateSolidBrush(Red);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, brush);
        // Without a pen the fill stops one pixel short of the excluded sides, so 61 and 51 are
        // passed to cover x = 20 to 59 and y = 20 to 49.
        RoundRect(dc, 20, 20, 61, 51, 0, 0);
        // The brush is deselected first, so its deletion takes effect right away.
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(brush);
        EXPECT_EQ(ReleaseDC(form->Handle(), dc), 1);
    }
    TForm* form = nullptr;
};

TEST_F(WindowDC, DrawingShowsAtOnceAndTheNextRepaintCoversIt) {
    // The background colour is read rather than assumed; the test needs only that it is not red.
    // Both this point and (20, 20) lie inside the block, while (70, 35) lies outside.
    COLORREF before = platformtest::ShownPixelOf(form, 40, 35);
    ASSERT_NE(before, Red);
    DrawBlock();
    EXPECT_EQ(platformtest::ShownPixelOf(form, 40, 35), Red);
    EXPECT_EQ(platformtest::ShownPixelOf(form, 20, 20), Red);
    EXPECT_EQ(platformtest::ShownPixelOf(form, 70, 35), before);  // only where it drew
    // Painting the window anew removes the block: drawing through a device context from GetDC is
    // not remembered, and what should last has to be drawn when the window paints.
    platformtest::Repaint(form);
    EXPECT_EQ(platformtest::ShownPixelOf(form, 40, 35), before);
}

TEST_F(WindowDC, IsGivenBackOnlyOnceAndOnlyByItsWindow) {
    HDC dc = GetDC(form->Handle());
    ASSERT_NE(dc, 0u);
    // Naming the wrong window fails and leaves the device context in use, so the right window can
    // still give it back in the next line.
    EXPECT_EQ(ReleaseDC(0, dc), 0);
    EXPECT_EQ(ReleaseDC(form->Handle(), dc), 1);
    EXPECT_EQ(ReleaseDC(form->Handle(), dc), 0);
    EXPECT_EQ(RoundRect(dc, 0, 0, 10, 10, 0, 0), FALSE);  // gone
}

TEST_F(WindowDC, DrawingOnAHiddenWindowIsLost) {
    form->Hide();
    platformtest::ProcessEvents();
    // GetDC, the drawing and ReleaseDC must still succeed while the window is hidden, as the
    // checks inside DrawBlock demand; only the result does not appear later.
    DrawBlock();
    form->Show();
    platformtest::ProcessEvents();
    EXPECT_NE(platformtest::ShownPixelOf(form, 40, 35), Red);
}

}  // namespace
