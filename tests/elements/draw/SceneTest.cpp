// The test program's picture through a real paint box: OnRedraw reaches the
// hub, the hub the rectangle and then the text, both drawing into the paint
// box's bitmap, which the paint box then shows.
#include "elements/draw/zeHub.h"
#include "elements/draw/zeImg_Rectangle.h"
#include "elements/draw/zeImg_Text.h"
#include "elements/draw/zePointXY.h"
#include "tests/elements/draw/DrawFixture.h"
#include "tests/elements/window/WindowFixture.h"

namespace {

using drawtest::Box;
using drawtest::Runs;
using drawtest::Red;
using drawtest::SkyBlue;
using drawtest::Yellow;

bool IsSkyBlue(COLORREF c) { return c == SkyBlue; }
bool IsInk(COLORREF c) { return c != SkyBlue && pixelscan::IsBlend(c, SkyBlue, Yellow); }

// The drawing elements with the program's properties and links.
class Scene : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SetScreenPixelsPerInch(96, 96);
        MakeForm();
        MakePaintBox();

        rectangle.SetDrawSource(0);
        rectangle.Size = 5;
        rectangle.CornerWidth = rectangle.CornerHeight = 5;
        rectangle.Color = clRed;
        rectangle.BgColor = clTeal;
        rectangle.Transparent = 1;
        first.X = first.Y = 10;
        second.X = 250;
        second.Y = 150;
        text.X = 25;
        text.Y = 50;
        text.SetDrawSource(0);
        text.SetFont(FontRec("Arial Black", 24, 1, clYellow, 204));
        text.Text = "Zelmo VCL!";
        hub.SetOutCount(2);

        FillLink<&TZEHub::Fire>(paintBox->OnRedraw, &hub);
        FillLink<&TZEPaintBoxVCL::Bitmap>(rectangle.Bitmap, paintBox);
        FillLink<&TZEPointXY::Point>(rectangle.Point1Link, &first);
        FillLink<&TZEPointXY::Point>(rectangle.Point2Link, &second);
        FillLink<&TZEPaintBoxVCL::Bitmap>(text.Bitmap, paintBox);
        FillLink<&TZEImg_Rectangle::Draw>(hub.OnEvent[0], &rectangle);
        FillLink<&TZEImg_Text::Draw>(hub.OnEvent[1], &text);
        ShowForm();
    }
    void TearDown() override {
        SetScreenPixelsPerInch(-1, -1);
        WindowTest::TearDown();
    }

    kol::TBitmap* Bitmap() { return paintBox->bitmap; }
    auto Pixels() {
        return [b = Bitmap()](int x, int y) { return b->Pixels(x, y); };
    }
    // What the window shows at a point of the paint box (painting it again).
    COLORREF Shown(int x, int y) { return platformtest::PixelOf(form->Form, 40 + x, 30 + y); }

    // The rectangle and the text where the program puts them, over sky blue.
    void ExpectThePicture() {
        int width = Bitmap()->Width(), height = Bitmap()->Height();
        EXPECT_EQ(pixelscan::RowRuns(Pixels(), 130, 0, width, Red), (Runs{{8, 12}, {247, 251}}));
        EXPECT_EQ(pixelscan::ColumnRuns(Pixels(), 200, 0, height, Red), (Runs{{8, 12}, {147, 151}}));
        Box drawn = pixelscan::BoxOf(Pixels(), width, height, [](COLORREF c) { return !IsSkyBlue(c); });
        EXPECT_EQ(drawn, (Box{8, 8, 252, 152}));
        // Inside the outline only the text's ink, top-left at (25, 50).
        Box ink = pixelscan::BoxOf(Pixels(), width, height, [](COLORREF c) { return c == Yellow; });
        ASSERT_FALSE(ink.Empty());
        EXPECT_GE(ink.left, 25);
        EXPECT_GE(ink.top, 50);
        EXPECT_LT(ink.left - 25, ink.Height() / 2);
        EXPECT_LT(ink.top - 50, ink.Height() / 2);
        EXPECT_LT(ink.right, 247);
        EXPECT_LT(ink.bottom, 147);
        int inside = 0, other = 0;
        for (int y = 13; y < 147; ++y)
            for (int x = 13; x < 247; ++x) {
                COLORREF c = Bitmap()->Pixels(x, y);
                if (!IsSkyBlue(c)) ++inside;
                if (!IsSkyBlue(c) && !IsInk(c)) ++other;
            }
        EXPECT_GT(inside, 100);
        EXPECT_EQ(other, 0);  // no teal, no text background
        // And the window shows the bitmap.
        EXPECT_EQ(Shown(10, 130), Red);
        EXPECT_EQ(Shown(130, 130), SkyBlue);
        EXPECT_EQ(Shown(5, 5), SkyBlue);
    }

    TZEImg_Rectangle rectangle;
    TZEPointXY first, second;
    TZEImg_Text text;
    TZEHub hub;
};

TEST_F(Scene, EveryRepaintDrawsTheRectangleAndTheTextOverSkyBlue) {
    platformtest::Repaint(form->Form);
    ExpectThePicture();
    // Again, after something else was drawn in between: the paint clears it.
    Bitmap()->Canvas()->Brush.Color = clTeal;
    Bitmap()->Canvas()->FillRect({100, 100, 120, 120});
    platformtest::Repaint(form->Form);
    ExpectThePicture();
    // A larger window: the same places.
    platformtest::ResizeWindow(form->Form, 500, 400);
    platformtest::Repaint(form->Form);
    EXPECT_EQ(Bitmap()->Width(), 390);
    ExpectThePicture();
}

TEST_F(Scene, RepaintsLeaveNoPenBrushOrFontBehind) {
    platformtest::Repaint(form->Form);
    int objects = GdiObjectCount();
    for (int i = 0; i < 50; ++i) platformtest::Repaint(form->Form);
    EXPECT_EQ(GdiObjectCount(), objects);
}

}  // namespace
