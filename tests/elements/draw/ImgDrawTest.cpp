// The drawing base: targets by DrawSource, resolution factors, packed
// points, rounding, colours, and the frame every Draw runs in.
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "elements/draw/zeImg_Rectangle.h"
#include "elements/draw/zeImg_Text.h"
#include "platform/Layer.h"
#include "platform/qt/TestSupport.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/User.h"
#include "tests/elements/draw/DrawFixture.h"

namespace {

using namespace drawtest;

using ImgDraw = DrawTest;

// ---- Points ----------------------------------------------------------------------

struct PointCase {
    std::int32_t point1, point2;
    bool asOffset;
    std::int32_t x1, y1, x2, y2;
};

// X is the low half and Y the high half, each with its own sign: 0x009600FA is 0x00FA = 250 and
// 0x0096 = 150, while 0x0000FFFF is (-1, 0), its sign not spilling into Y. As an offset the second
// point is added to the first, so (5, -3) from (10, 10) gives (15, 7).
TEST_F(ImgDraw, PackedPointsAreTwoSignedHalves) {
    const PointCase cases[] = {
        {0x000A000A, 0x009600FA, false, 10, 10, 250, 150},
        {0x0000FFFF, static_cast<std::int32_t>(0xFFFF0000u), false, -1, 0, 0, -1},
        {static_cast<std::int32_t>(0x80007FFFu), 0x7FFF8000, false, 32767, -32768, -32768, 32767},
        {Packed(10, 10), Packed(5, -3), true, 10, 10, 15, 7},
        {Packed(-20, 30), Packed(-20, 30), true, -20, 30, -40, 60},
    };
    for (const PointCase& c : cases) {
        TZEImg img;
        img.Point1 = c.point1;
        img.Point2 = c.point2;
        img.Point2AsOffset = c.asOffset;
        TData none;
        img.ReadPoints(none);
        // Compared as one vector so that a failure shows all four coordinates together.
        EXPECT_EQ((std::vector<int>{img.x1, img.y1, img.x2, img.y2}), (std::vector<int>{c.x1, c.y1, c.x2, c.y2}))
            << std::hex << c.point1 << " " << c.point2;
    }
}

TEST_F(ImgDraw, ProvidersComeBeforePropertiesAndPropertiesBeforeTheIncomingValue) {
    TZEDraw2PR shape;
    shape.Point1 = Packed(1, 2);
    shape.CornerHeight = 9;
    FillLink<&TValue::Get>(shape.Point2Link, Value("Point2", Packed(3, 4)));
    // Two values show how many are taken. Had Point1 or CornerHeight read from the chain, 7 would
    // be gone before CornerWidth asked for it.
    TChain incoming({Integer(7), Integer(8)});
    TData data = incoming.Head();
    shape.ReadCorners(data);
    // Point1 and CornerHeight from their properties, Point2 from its
    // provider; CornerWidth, with neither, takes the incoming value.
    EXPECT_EQ((std::vector<int>{shape.x1, shape.y1, shape.x2, shape.y2}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(shape.ellipseWidth, 7);
    EXPECT_EQ(shape.ellipseHeight, 9);
    EXPECT_EQ(data.IntValue, 8);  // consumed one
}

TEST_F(ImgDraw, ThePositionIsXThenY) {
    TZEDraw2P placed;
    // Y is linked before X, so the order noted below comes from ReadPosition and not from the
    // order of linking.
    FillLink<&TValue::Get>(placed.YLink, Value("Y", 5));
    FillLink<&TValue::Get>(placed.XLink, Value("X", 4));
    TData none;
    // A marker value: a position has one point only, and the second must keep what it had.
    placed.x2 = 77;
    placed.ReadPosition(none);
    EXPECT_EQ(Seen, (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(placed.x1, 4);
    EXPECT_EQ(placed.y1, 5);
    EXPECT_EQ(placed.x2, 77);  // untouched
}

// ---- Rounding and scaling --------------------------------------------------------

TEST_F(ImgDraw, RoundEvenTakesHalvesToTheEvenNeighbour) {
    // Each half here is exact in binary, so these are true ties. Values beyond 32 bits stop at the
    // nearest limit instead of wrapping, and a NaN becomes 0.
    const struct {
        long double value;
        std::int32_t rounded;
    } cases[] = {
        {2.5L, 2},
        {3.5L, 4},
        {-2.5L, -2},
        {-3.5L, -4},
        {0.5L, 0},
        {1.5L, 2},
        {6.25L, 6},
        {2.4999L, 2},
        {2.5001L, 3},
        {-0.5L, 0},
        {1e12L, std::numeric_limits<std::int32_t>::max()},
        {-1e12L, std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<long double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundEven(c.value), c.rounded) << static_cast<double>(c.value);
}

struct ScaleCase {
    int dpiX, dpiY;
    double scaleX, scaleY;
};

TEST_F(ImgDraw, TheFactorsAreTheTargetsResolutionOverTheScreens) {
    // The fixture puts the screen at 96, so 120 gives 120 / 96 = 1.25 and 72 gives 0.75. The
    // uneven cases would show the two axes being swapped or shared.
    const ScaleCase cases[] = {{96, 96, 1.0, 1.0}, {192, 192, 2.0, 2.0}, {96, 144, 1.0, 1.5}, {120, 72, 1.25, 0.75}};
    for (const ScaleCase& c : cases) {
        platformtest::TImageDC target(8, 8, c.dpiX, c.dpiY);
        TZEImg img;
        // With source 2 the value pulled through the Bitmap link is a device context handle,
        // passed as an integer.
        img.SetDrawSource(2);
        FillLink<&TValue::Get>(img.Bitmap, Value("DC", static_cast<std::int32_t>(target.dc)));
        TData none;
        EXPECT_TRUE(img.Prepare(none));
        EXPECT_EQ(img.TargetDC, target.dc);
        EXPECT_DOUBLE_EQ(img.ScaleX, c.scaleX) << c.dpiX;
        EXPECT_DOUBLE_EQ(img.ScaleY, c.scaleY) << c.dpiY;
    }
}

TEST_F(ImgDraw, ScaledPointsRoundHalvesToEven) {
    platformtest::TImageDC target(8, 8, 144, 144);  // 1.5 both ways
    TZEImg img;
    img.SetDrawSource(2);
    FillLink<&TValue::Get>(img.Bitmap, Value("DC", static_cast<std::int32_t>(target.dc)));
    TData none;
    ASSERT_TRUE(img.Prepare(none));
    const struct {
        std::int32_t from, to;
    } cases[] = {{1, 2}, {3, 4}, {5, 8}, {-1, -2}, {-3, -4}, {2, 3}, {0, 0}, {7, 10}};
    // At 1.5, 1 becomes 1.5 and goes up to 2, while 3 becomes 4.5 and goes down to 4; 5 gives 7.5
    // and so 8, 7 gives 10.5 and so 10. Always rounding halves up would turn 3 into 5.
    for (const auto& c : cases) {
        img.x1 = img.y1 = img.x2 = img.y2 = c.from;
        img.ScalePoints();
        EXPECT_EQ((std::vector<int>{img.x1, img.y1, img.x2, img.y2}), (std::vector<int>(4, c.to))) << c.from;
    }
}

// ---- Targets -------------------------------------------------------------------------

TEST_F(ImgDraw, ABitmapTargetNeedsPixels) {
    // The draw source is left at its default, which takes a bitmap from the link or, without a
    // link, from the incoming value.
    TBitmapSource drawable(10, 10), empty(0, 0);
    struct Case {
        const char* what;
        TBitmapSource* linked;
        bool incomingBitmap;
        bool ready;
    } cases[] = {
        {"a linked bitmap", &drawable, false, true},
        {"a linked empty bitmap", &empty, false, false},
        {"no link, an integer coming in", nullptr, false, false},
        {"no link, a bitmap coming in", nullptr, true, true},
    };
    for (const Case& c : cases) {
        TZEImg img;
        if (c.linked) FillLink<&TBitmapSource::Bitmap>(img.Bitmap, c.linked);
        // An integer cannot serve as a target, so where a link is set, readiness depends on the
        // linked bitmap alone.
        TData incoming = Integer(3);
        if (c.incomingBitmap) SetBitmap(incoming, drawable.bitmap.get());
        EXPECT_EQ(img.Prepare(incoming), c.ready) << c.what;
        if (c.ready) {
            EXPECT_EQ(img.TargetBitmap, drawable.bitmap.get()) << c.what;
            EXPECT_EQ(img.TargetDC, drawable.bitmap->Canvas()->Handle()) << c.what;
            EXPECT_DOUBLE_EQ(img.ScaleX, 1.0) << c.what;
            EXPECT_DOUBLE_EQ(img.ScaleY, 1.0) << c.what;
        }
    }
}

// A size whose picture no process can have: the bitmap is empty, so that a
// drawing element finds nothing to draw on.
TEST_F(ImgDraw, ABitmapTooLargeToExistIsEmptyAndNoTarget) {
    constexpr std::int32_t huge = std::numeric_limits<std::int32_t>::max();
    kol::TBitmap bitmap(huge, huge);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    TBitmapSource source(1, 1);
    // The constructor was tried above; this reaches the same size by resizing a bitmap that
    // already had a picture.
    source.bitmap->SetWidth(huge);
    source.bitmap->SetHeight(huge);
    EXPECT_TRUE(source.bitmap->Empty());
    TZEImg img;
    FillLink<&TBitmapSource::Bitmap>(img.Bitmap, &source);
    TData incoming = Integer(3);
    EXPECT_FALSE(img.Prepare(incoming));
    // A later size that fits gets its picture again.
    source.bitmap->SetHeight(10);
    // The setters change one side at a time, so the height of 10 must be kept until the width
    // makes a picture possible.
    source.bitmap->SetWidth(20);
    EXPECT_FALSE(source.bitmap->Empty());
    EXPECT_EQ(source.bitmap->Width(), 20);
}

#if !defined(__SANITIZE_ADDRESS__)  // the address sanitizer needs more address space than the limit leaves
// Under a memory limit a large paint box's bitmap stays empty, and nothing
// is printed: no toolkit warning about the picture or a painter. The child
// reports through its exit code what it saw on its own standard error.
[[noreturn]] void DrawOnABitmapUnderAMemoryLimit() {
    // One gibibyte of address space. 40000 by 40000 is 1.6 billion pixels, more than that even at
    // one byte each. The limit stays on the process for good, which is why this runs in a child.
    rlimit limit{1u << 30, 1u << 30};
    setrlimit(RLIMIT_AS, &limit);
    std::FILE* captured = std::tmpfile();
    // Both descriptors now share one file offset, so a byte written to standard error moves the
    // position that ftell reports below.
    dup2(fileno(captured), 2);
    kol::TBitmap bitmap(40000, 40000);
    TBitmapSource source(1, 1);
    TZEImg_Rectangle rectangle;
    FillLink<&TBitmapSource::Bitmap>(rectangle.Bitmap, &source);
    source.bitmap->SetWidth(40000);
    source.bitmap->SetHeight(40000);
    TData value{};
    // Draw has to come through with an empty target, without starting a painter on it.
    rectangle.Draw(value, 0);
    std::fflush(stderr);
    bool quiet = std::ftell(captured) == 0;
    // Leaves at once, without destructors or exit handlers, so nothing that runs at shutdown can
    // change the result.
    std::_Exit(bitmap.Empty() && source.bitmap->Empty() && quiet ? 0 : 1);
}

// GoogleTest runs suites whose names end in DeathTest before the others, so the child is forked
// before the other tests have run.
TEST(ImgDrawDeathTest, ABitmapWhoseMemoryCannotBeHadIsEmptyAndQuiet) {
    EXPECT_EXIT(DrawOnABitmapUnderAMemoryLimit(), testing::ExitedWithCode(0), "");
}
#endif

TEST_F(ImgDraw, AWindowTargetTakesTheWindowsDeviceContextForOneDraw) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 80);
    form.Show();
    TZEImg img;
    // With source 1 the pulled integer is a window handle, and Prepare gets the device context
    // from that window itself.
    img.SetDrawSource(1);
    FillLink<&TValue::Get>(img.Bitmap, Value("Window", static_cast<std::int32_t>(form.Handle())));
    TData none;
    ASSERT_TRUE(img.Prepare(none));
    EXPECT_EQ(img.TargetWindow, form.Handle());
    ASSERT_NE(img.TargetDC, 0u);
    EXPECT_EQ(GetDeviceCaps(img.TargetDC, LOGPIXELSX), 96);
    img.Finish();
    // ReleaseDC returns 0 when it has nothing to release, so a 0 here shows that Finish had
    // already given the context back.
    EXPECT_EQ(ReleaseDC(form.Handle(), img.TargetDC), 0);  // given back already
}

TEST_F(ImgDraw, UnknownSourcesAreNotReadyAndPullNothing) {
    // 1 and 2 are a window and a device context; 3 is the first value past them and 255 the
    // largest the byte holds.
    for (std::uint8_t source : {3, 4, 255}) {
        TZEImg img;
        img.SetDrawSource(source);
        TBitmapSource bitmap(10, 10);
        FillLink<&TBitmapSource::Bitmap>(img.Bitmap, &bitmap);
        TData none;
        EXPECT_FALSE(img.Prepare(none)) << int(source);
        EXPECT_EQ(img.TargetDC, 0u);
    }
    // The linked bitmap notes its name whenever it is asked, so an empty list shows that Prepare
    // turned the source down before pulling.
    EXPECT_TRUE(Seen.empty());
}

TEST_F(ImgDraw, ResolveColorLooksUpSystemColoursOnly) {
    // A system colour has the top bit set, which makes it negative as a signed value, and its
    // index in the low bits: 0x80000005 is index 5, COLOR_WINDOW. A nonzero top byte alone, as in
    // 0x01FF0000, is not enough.
    const struct {
        std::int32_t value;
        COLORREF rgb;
    } cases[] = {
        {0x0000FF, 0x0000FF},
        {0x01FF0000, 0x01FF0000},  // not negative: unchanged
        {clBtnFace, GetSysColor(COLOR_BTNFACE)},
        {static_cast<std::int32_t>(0x80000005u), GetSysColor(COLOR_WINDOW)},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveColor(c.value), c.rgb) << std::hex << c.value;
}

// ---- The frame ---------------------------------------------------------------------------

// Both drawing elements, set to draw into the same bitmap source.
struct Elements {
    TZEImg_Rectangle rectangle;
    TZEImg_Text text;
    // Gives each element something to draw, so that a missing target is the only reason for
    // drawing nothing.
    Elements() {
        text.SetFont(FontRec("DejaVu Sans", 12, 0, clBlack, 1));
        text.Text = "T";
        text.X = text.Y = 5;
        rectangle.Point2 = Packed(20, 20);
        rectangle.Size = 1;
    }
};

TEST_F(ImgDraw, WithoutATargetNothingIsPulledButBitmapAndOnDrawFiresOnce) {
    Elements e;
    // Counted after the elements are built, so what they hold themselves is in both counts and
    // only what Draw leaves behind would show.
    int objects = GdiObjectCount();
    TProbe* afterRectangle = Probe("rectangle OnDraw");
    TProbe* afterText = Probe("text OnDraw");
    FillLink<&TProbe::Record>(e.rectangle.OnDraw, afterRectangle);
    FillLink<&TProbe::Record>(e.text.OnDraw, afterText);
    FillLink<&TValue::Get>(e.rectangle.Point1Link, Value("Point1", 0));
    FillLink<&TValue::Get>(e.text.XLink, Value("X", 0));
    // The 7 is no bitmap and Bitmap is not linked, so there is no target. Point1 and X would note
    // their names if asked; only the OnDraw probes do, and they receive the 7 unchanged.
    Send<&TZEImg_Rectangle::Draw>(&e.rectangle, Integer(7));
    Send<&TZEImg_Text::Draw>(&e.text, Integer(7));
    EXPECT_EQ(Seen, (std::vector<std::string>{"rectangle OnDraw 7", "text OnDraw 7"}));
    EXPECT_EQ(GdiObjectCount(), objects);
}

TEST_F(ImgDraw, AFailingStepStillEndsTheFrameAndTheFailureGoesOn) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 80);
    form.Show();
    TFailing failing;
    TZEImg_Rectangle rectangle;
    rectangle.SetDrawSource(1);
    rectangle.Transparent = 0;
    FillLink<&TValue::Get>(rectangle.Bitmap, Value("Window", static_cast<std::int32_t>(form.Handle())));
    FillLink<&TFailing::Get>(rectangle.ColorLink, &failing);  // after the brush is made
    int objects = GdiObjectCount();
    TChain incoming({Integer(1), Integer(2), Integer(3)});
    // A copy of the head that still points at the chain's second value, which is what the checks
    // after the failure compare with.
    TData data = incoming.Head();
    // Called directly and not through a link, so the value that Draw leaves behind can be examined
    // here.
    EXPECT_THROW(rectangle.Draw(data, 0), std::runtime_error);
    // Passed on as it arrived, chain and all, towards OnDraw.
    EXPECT_EQ(data.Kind, dkInteger + RedirectFlag);
    EXPECT_EQ(data.IntValue, 1);
    EXPECT_EQ(data.Next, incoming.At(1));
    EXPECT_EQ(data.Redirect, &rectangle.OnDraw);
    // The window's device context is given back, the brush deleted.
    EXPECT_EQ(ReleaseDC(form.Handle(), rectangle.TargetDC), 0);
    // The rectangle is still alive, so the count shows what Draw itself released on the way out
    // and not what a destructor would.
    EXPECT_EQ(GdiObjectCount(), objects);
}

}  // namespace
