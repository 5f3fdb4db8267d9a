// The rectangle element: what it draws, in which order it asks for its
// inputs, how its pen follows the target's resolution, and that it leaves
// the target as it found it.
#include "elements/draw/zeImg_Rectangle.h"
#include "elements/draw/zePointXY.h"
#include "platform/Layer.h"
#include "platform/qt/TestSupport.h"
#include "platform/win32/User.h"
#include "tests/elements/draw/DrawFixture.h"

namespace {

using namespace drawtest;

// The rectangle of the test program, its corners from two point elements,
// drawing into a sky-blue bitmap.
class Rectangle : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        first.X = first.Y = 10;
        second.X = 250;
        second.Y = 150;
        // With source 0 the Bitmap input delivers a bitmap object. PenWidth switches to 2 and
        // delivers a device context handle instead.
        rectangle.SetDrawSource(0);
        rectangle.Size = 5;
        rectangle.CornerWidth = rectangle.CornerHeight = 5;
        rectangle.Color = clRed;
        // Set although the rectangle is hollow, so that an unwanted fill would show up as teal.
        rectangle.BgColor = clTeal;
        rectangle.Transparent = 1;
        FillLink<&TBitmapSource::Bitmap>(rectangle.Bitmap, &target);
        FillLink<&TZEPointXY::Point>(rectangle.Point1Link, &first);
        FillLink<&TZEPointXY::Point>(rectangle.Point2Link, &second);
    }
    void Draw(const TData& incoming = {}) { Send<&TZEImg_Rectangle::Draw>(&rectangle, incoming); }

    TBitmapSource target;
    TZEPointXY first, second;
    TZEImg_Rectangle rectangle;
};

TEST_F(Rectangle, TheProgramsRectangleIsARedHollowOutlineFivePixelsWide) {
    Draw();
    // The pen is centred on the outline from (10, 10) to (249, 149).
    EXPECT_EQ(pixelscan::RowRuns(target.Pixels(), 80, 0, 290, Red), (Runs{{8, 12}, {247, 251}}));
    // The second corner is exclusive, so 150 puts the bottom edge on row 149, and a pen of 5
    // covers 149 - 2 to 149 + 2.
    EXPECT_EQ(pixelscan::ColumnRuns(target.Pixels(), 130, 0, 200, Red), (Runs{{8, 12}, {147, 151}}));
    // Runs include their last pixel, but a Box excludes its right and bottom: the last red column
    // 251 gives 252.
    EXPECT_EQ(target.BoxOf(IsNotSkyBlue), (Box{8, 8, 252, 152}));
    // Only red and the sky blue it held: no fill, no other colour.
    EXPECT_EQ(target.CountOf(IsRed) + target.CountOf([](COLORREF c) { return c == SkyBlue; }), 290 * 200);
    EXPECT_EQ(target.bitmap->Pixels(130, 80), SkyBlue);
    // The first pixel diagonally inside the pen, which covers 8 to 12 in both directions.
    EXPECT_EQ(target.bitmap->Pixels(13, 13), SkyBlue);
    // Rounded: the outermost corner pixel is not drawn.
    EXPECT_EQ(target.bitmap->Pixels(8, 8), SkyBlue);
}

TEST_F(Rectangle, WithoutTransparentTheInsideIsFilledWithBgColor) {
    rectangle.Transparent = 0;
    // A COLORREF keeps red in its lowest byte, so this is blue 0x80, green 0x80 and no red: teal
    // given as a plain number.
    rectangle.BgColor = 0x808000;
    Draw();
    EXPECT_EQ(target.bitmap->Pixels(130, 80), Teal);
    // Column 13 touches the pen's inner side, so the fill must reach the outline without a gap.
    EXPECT_EQ(target.bitmap->Pixels(13, 80), Teal);
    EXPECT_EQ(pixelscan::RowRuns(target.Pixels(), 80, 0, 290, Red), (Runs{{8, 12}, {247, 251}}));
    EXPECT_EQ(target.BoxOf(IsNotSkyBlue), (Box{8, 8, 252, 152}));
}

TEST_F(Rectangle, ASystemColourDrawsInTheSystemsCurrentColour) {
    // The flag marks the rest as an index into the system colours, which has to be resolved before
    // a pen can use it. The expected value is read from the system too, so the test holds under
    // any colour scheme.
    rectangle.Color = clSystemColor | COLOR_HIGHLIGHT;
    Draw();
    EXPECT_EQ(target.bitmap->Pixels(10, 80), GetSysColor(COLOR_HIGHLIGHT));
}

struct PullOrderCase {
    std::uint8_t transparent;
    std::vector<std::string> asked;
};

// The order is part of the behaviour, because inputs without link or property take values from an
// incoming chain in this same order. A hollow rectangle skips BgColor, so it uses one chained
// value fewer.
TEST_F(Rectangle, AsksForItsInputsInItsOrderAndForBgColorOnlyWhenFilling) {
    const PullOrderCase cases[] = {
        {0, {"Bitmap", "Point1", "Point2", "CornerWidth", "CornerHeight", "BgColor", "Color", "Size"}},
        {1, {"Bitmap", "Point1", "Point2", "CornerWidth", "CornerHeight", "Color", "Size"}},
    };
    for (const PullOrderCase& c : cases) {
        // The log keeps growing across draws, so each case starts with an empty one.
        Seen.clear();
        rectangle.Transparent = c.transparent;
        FillLink<&TValue::Get>(rectangle.Point1Link, Value("Point1", Packed(10, 10)));
        FillLink<&TValue::Get>(rectangle.Point2Link, Value("Point2", Packed(50, 50)));
        FillLink<&TValue::Get>(rectangle.CornerWidthLink, Value("CornerWidth", 2));
        FillLink<&TValue::Get>(rectangle.CornerHeightLink, Value("CornerHeight", 2));
        FillLink<&TValue::Get>(rectangle.BgColorLink, Value("BgColor", clTeal));
        FillLink<&TValue::Get>(rectangle.ColorLink, Value("Color", clRed));
        FillLink<&TValue::Get>(rectangle.SizeLink, Value("Size", 1));
        Draw();
        EXPECT_EQ(Seen, c.asked) << "Transparent " << int(c.transparent);
    }
}

TEST_F(Rectangle, AChainedIncomingValueFeedsTheInputsInPullOrder) {
    TZEImg_Rectangle bare;  // no properties: every input takes the next value
    FillLink<&TBitmapSource::Bitmap>(bare.Bitmap, &target);
    TProbe* passed = Probe("OnDraw");
    FillLink<&TProbe::Record>(bare.OnDraw, passed);
    // One value per pull: corners (20, 30) and (120, 90), corner width 0, corner height 0,
    // BgColor, Color, Size. The right edge lies on column 119, so the 3-pixel pen covers 118 to
    // 120. BgColor is among them because this rectangle is not transparent.
    TChain incoming({Integer(Packed(20, 30)), Integer(Packed(120, 90)), Integer(0), Integer(0), Integer(clTeal),
                     Integer(clRed), Integer(3)});
    Send<&TZEImg_Rectangle::Draw>(&bare, incoming.Head());
    // Corners from the first two, a 3-pixel red pen, a teal inside.
    EXPECT_EQ(pixelscan::RowRuns(target.Pixels(), 60, 0, 290, Red), (Runs{{19, 21}, {118, 120}}));
    EXPECT_EQ(pixelscan::ColumnRuns(target.Pixels(), 70, 0, 200, Red), (Runs{{29, 31}, {88, 90}}));
    EXPECT_EQ(target.bitmap->Pixels(70, 60), Teal);
    // OnDraw carries the value as it arrived.
    EXPECT_EQ(Seen.back(), "OnDraw " + std::to_string(Packed(20, 30)));
    // The inputs used up the chain, yet the probe still gets the head with its original successor,
    // so the pulls cannot have moved the value that is passed on.
    EXPECT_EQ(passed->Last.Next, incoming.At(1));
}

struct PenCase {
    int dpiX, dpiY;
    std::int32_t size;
    int width;  // of each edge, in target pixels
};

class PenWidth : public Rectangle, public testing::WithParamInterface<PenCase> {};

TEST_P(PenWidth, IsSizeTimesTheMeanOfTheFactors) {
    const PenCase& c = GetParam();
    // Large enough for the doubled case, where the second corner lands on (500, 300).
    platformtest::TImageDC dc(600, 400, c.dpiX, c.dpiY, SkyBlue);
    // The fixture's bitmap target is replaced by a device context, because the resolution under
    // test belongs to the context.
    rectangle.SetDrawSource(2);
    rectangle.Size = c.size;
    FillLink<&TValue::Get>(rectangle.Bitmap, Value("DC", static_cast<std::int32_t>(dc.dc)));
    Draw();
    auto pixels = [&](int x, int y) { return dc.Pixel(x, y); };
    // Measured halfway along the scaled left and top edges.
    int middleY = (10 * c.dpiY / 96 + 150 * c.dpiY / 96) / 2, middleX = (10 * c.dpiX / 96 + 250 * c.dpiX / 96) / 2;
    Runs row = pixelscan::RowRuns(pixels, middleY, 0, 600, Red);
    Runs column = pixelscan::ColumnRuns(pixels, middleX, 0, 400, Red);
    // One run per edge. This is an ASSERT because the lines below index into the runs, which would
    // be out of bounds if nothing was drawn.
    ASSERT_EQ(row.size(), 2u);
    ASSERT_EQ(column.size(), 2u);
    // Both ends of a run are included, hence the + 1.
    EXPECT_EQ(row[0].second - row[0].first + 1, c.width);
    EXPECT_EQ(column[0].second - column[0].first + 1, c.width);
}

// Unequal factors still give one width for all four edges: 6.25 becomes 6 both across and down.
// Size 0 is not scaled up and stays at one pixel on the doubled target.
INSTANTIATE_TEST_SUITE_P(Resolutions, PenWidth,
                         testing::Values(PenCase{96, 96, 5, 5},
                                         // 5 x (1.0 + 1.5) / 2 = 6.25
                                         PenCase{96, 144, 5, 6}, PenCase{192, 192, 5, 10},
                                         // 0 is the platform's one pixel
                                         PenCase{96, 96, 0, 1}, PenCase{192, 192, 0, 1}),
                         [](const testing::TestParamInfo<PenCase>& info) {
                             const PenCase& c = info.param;
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names, which gives for example Size5At96By144.
                             return "Size" + std::to_string(c.size) + "At" + std::to_string(c.dpiX) + "By" +
                                    std::to_string(c.dpiY);
                         });

TEST_F(Rectangle, LeavesTheTargetsSelectionAndNoObjectBehind) {
    HDC dc = target.bitmap->Canvas()->Handle();
    // A pen and brush of the test's own give known handles to compare with after the draws.
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HBRUSH brush = CreateSolidBrush(0);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // Counted after creating the test's own objects, so that they belong to the baseline.
    int objects = GdiObjectCount();
    for (int i = 0; i < 1000; ++i) {
        // Alternates between filled and hollow, so both ways through Draw are repeated. One object
        // lost per draw would add up to 1000.
        rectangle.Transparent = static_cast<std::uint8_t>(i % 2);
        Draw();
    }
    EXPECT_EQ(GdiObjectCount(), objects);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    // The old objects go back first, since a pen or brush should not be deleted while it is
    // selected into a device context.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(Rectangle, PassesItsValueOnAfterEveryDraw) {
    TProbe* passed = Probe("OnDraw");
    FillLink<&TProbe::Record>(rectangle.OnDraw, passed);
    Draw(Text("drawn"));
    // A bitmap without any pixels leaves nothing to draw on, but the event must still go out with
    // its value.
    TBitmapSource empty(0, 0);
    FillLink<&TBitmapSource::Bitmap>(rectangle.Bitmap, &empty);
    Draw(Text("not drawn"));
    std::vector<std::string> onDraw;
    // Seen also holds the "Bitmap" entries of the targets, so only the probe's own lines are
    // compared.
    for (const std::string& s : Seen)
        if (s.rfind("OnDraw", 0) == 0) onDraw.push_back(s);
    EXPECT_EQ(onDraw, (std::vector<std::string>{"OnDraw \"drawn\"", "OnDraw \"not drawn\""}));
}

}  // namespace
