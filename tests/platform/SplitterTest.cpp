// The splitter bar: its place beside its control on every side, drags and
// their limits, snapping with its button, the look of the bar and the
// button, its cursors, and how it follows its control.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/qt/TestSupport.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/dnSplitter.h"
#include "tests/platform/PixelScan.h"

namespace {

using platformtest::Button;
using platformtest::HoldLeft;

// Right and bottom are edges, not sizes, so a bar 8 wide beside a control of 100 reads 100, 0,
// 108, 300. A vector lets one EXPECT_EQ compare and print all four numbers.
std::vector<LONG> Bounds(const TControl* c) {
    RECT r = c->BoundsRect();
    return {r.left, r.top, r.right, r.bottom};
}

std::vector<LONG> Corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// True for a bar that stands upright, whose thickness and drags run along x. Any other value,
// alNone and alClient included, counts as horizontal.
bool Vertical(TAlign side) { return side == alLeft || side == alRight; }

// A 400 by 300 form with a panel aligned to a side and an 8-pixel splitter
// beside it.
class Splitter : public testing::Test {
protected:
    // The expected numbers in the tables take 400 by 300 as the client area as well, so changing
    // the size here means recalculating them.
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(10, 10, 400, 300);
        form->SetColor(clSilver);
    }
    // Panels and bars are created with the form as their owner and go with it. A test may still
    // delete one earlier, since a component leaves its owner's list when it is destroyed.
    void TearDown() override { delete form; }

    // The size is given to both dimensions before the alignment is set. The alignment then
    // stretches one of them and keeps the other: 100 on alLeft becomes 100 wide and 300 high.
    TPanel* Panel(TAlign side, int size = 100) {
        auto* p = new TPanel(form);
        p->SetParent(form);
        p->SetBounds(0, 0, size, size);
        p->SetAlign(side);
        return p;
    }
    // The splitter follows its control from wherever it was made.
    TdnSplitter* Split(TControl* control, bool parentFirst = false) {
        auto* s = new TdnSplitter(form);
        if (parentFirst) s->SetParent(form);
        s->SetSize(8);
        // By default no parent has been set at this point, so the bar has to take its parent, side
        // and place from the control.
        s->SetAlignControl(control);
        return s;
    }
    void Show() {
        form->Show();
        // Handles what showing the form has queued before a test reads bounds or pixels or sends
        // mouse input.
        platformtest::ProcessEvents();
    }
    // A drag of the bar by d pixels across it, from a point off its button.
    static void Drag(TdnSplitter* s, int d) {
        // The side is read once, before the press, and decides which coordinate d is added to. On
        // a left bar with d = 30 the press is at (3, 20) and both the move and the release are at
        // (33, 20).
        bool vertical = Vertical(s->Align());
        int x = vertical ? 3 : 20, y = vertical ? 20 : 3;
        platformtest::Press(s, Button::Left, x, y);
        platformtest::Move(s, vertical ? x + d : x, vertical ? y : y + d, HoldLeft);
        platformtest::Release(s, Button::Left, vertical ? x + d : x, vertical ? y : y + d);
    }
    static void ClickButton(TdnSplitter* s) {
        // The rectangle is in the bar's own coordinates and is read at each click. It is all zeros
        // while ButtonVisible is false, so callers must turn the button on first; {0, 0, 8, 50}
        // gives a click at (4, 25).
        RECT b = s->ButtonRect();
        int x = static_cast<int>((b.left + b.right) / 2), y = static_cast<int>((b.top + b.bottom) / 2);
        platformtest::Click(s, Button::Left, x, y);
    }

    TForm* form = nullptr;
};

// Where the bar lies beside a control of 100 on each side of the form.
struct SideCase {
    TAlign side;
    std::vector<LONG> control, splitter;
};
// The bar takes the 8 pixels on the inner side of the control: on the right the control starts at
// 400 - 100 = 300 and the bar at 300 - 8 = 292. SnapCases must list its sides in this same order,
// because the snapping test looks up rows here by index.
const SideCase SideCases[] = {
    {alLeft, {0, 0, 100, 300}, {100, 0, 108, 300}},
    {alTop, {0, 0, 400, 100}, {0, 100, 400, 108}},
    {alRight, {300, 0, 400, 300}, {292, 0, 300, 300}},
    {alBottom, {0, 200, 400, 300}, {0, 192, 400, 200}},
};

TEST_F(Splitter, SitsBetweenItsControlAndTheRestOnEverySideWhereverItCameFrom) {
    for (bool parentFirst : {false, true})
        for (const SideCase& c : SideCases) {
            SCOPED_TRACE(testing::Message() << "side " << int(c.side) << (parentFirst ? ", bar first" : ""));
            // Frees the controls of the previous case but keeps the form, so every case starts
            // from an empty form.
            form->DestroyComponents();
            TdnSplitter* s = nullptr;
            if (parentFirst) {
                // Put on the form before the control is.
                s = new TdnSplitter(form);
                s->SetParent(form);
                s->SetSize(8);
            }
            // The client panel is made before the side panel, so the expected layout cannot depend
            // on the aligned controls being created in order.
            TPanel* rest = Panel(alClient);
            TPanel* p = Panel(c.side);
            if (!s) s = Split(p);
            // For a bar made first, this is where it learns its control. For one from Split it
            // repeats the same control, which must change nothing.
            s->SetAlignControl(p);
            Show();
            EXPECT_EQ(s->Align(), c.side);
            EXPECT_EQ(Bounds(p), c.control);
            EXPECT_EQ(Bounds(s), c.splitter);
            EXPECT_TRUE(platformtest::WindowVisible(s));
            // The rest takes what is left.
            EXPECT_EQ(rest->Width() * rest->Height(), 400 * 300 - (Vertical(c.side) ? 108 * 300 : 108 * 400));
        }
}

TEST_F(Splitter, ShowsOnlyWhileItsControlIsShownAndAlignedToASide) {
    TPanel* p = Panel(alNone);
    TdnSplitter* s = Split(p);
    Show();
    // The form is already showing and nothing is called on the bar between the steps, so each
    // result comes from the bar reacting to its control's new alignment. Going from alLeft
    // straight to alBottom also makes it turn.
    const std::pair<TAlign, bool> steps[] = {{alNone, false}, {alClient, false}, {alLeft, true}, {alBottom, true}};
    for (auto [align, shown] : steps) {
        p->SetAlign(align);
        EXPECT_EQ(s->Visible(), shown) << int(align);
        EXPECT_EQ(platformtest::WindowVisible(s), shown) << int(align);
    }
    EXPECT_EQ(s->Height(), 8);  // across the bottom side now
    // Hiding the control by its Visible property takes the bar along, unlike collapsing it by a
    // snap, which leaves the bar on screen.
    p->SetVisible(false);
    EXPECT_FALSE(s->Visible());
    p->SetVisible(true);
    EXPECT_TRUE(s->Visible());
}

TEST_F(Splitter, FollowsItsControlToAnotherParentAndLeavesWhenItIsFreed) {
    auto* holder = new TPanel(form);
    holder->SetParent(form);
    // The holder is not aligned, so it keeps its 200 by 150 size. A top panel of 40 inside it puts
    // the bar at 40 to 48 across a width of 200.
    holder->SetBounds(0, 0, 200, 150);
    TPanel* p = Panel(alTop, 40);
    TdnSplitter* s = Split(p);
    Show();
    // Only the control is moved; the bar has to change its own parent in response.
    p->SetParent(holder);
    EXPECT_EQ(s->Parent(), holder);
    EXPECT_EQ(Bounds(s), (std::vector<LONG>{0, 40, 200, 48}));
    // The bar outlives its control here, so it must drop its pointer to it. The mouse input and
    // the delete that follow would otherwise reach a freed panel.
    delete p;
    EXPECT_EQ(s->AlignControl(), nullptr);
    EXPECT_FALSE(s->Visible());
    platformtest::Press(s, Button::Left, 3, 3);  // nothing to drag
    platformtest::Move(s, 3, 30, HoldLeft);
    platformtest::Release(s, Button::Left, 3, 30);
    delete s;
}

// Drags far past both ends: the bar stays in the client area and the
// control never gets a negative size.
struct DragCase {
    TAlign side;
    int drag;      // across the bar, + right or down
    int expected;  // the control's size after it
};
// The control starts at 100 and can grow until only the 8 pixels of the bar are left: 400 - 8 =
// 392 across, 300 - 8 = 292 down. On the right and bottom the sign turns round, so a drag of -30
// gives 130.
const DragCase DragCases[] = {
    {alLeft, 600, 392},  {alLeft, 30, 130},     {alLeft, -1000, 0},   {alRight, -600, 392},
    {alRight, -30, 130}, {alRight, 1000, 0},    {alTop, 600, 292},    {alTop, 25, 125},
    {alTop, -1000, 0},   {alBottom, -600, 292}, {alBottom, -25, 125}, {alBottom, 1000, 0},
};

TEST_F(Splitter, ADragResizesTheControlWithinTheParentsClientArea) {
    for (const DragCase& c : DragCases) {
        SCOPED_TRACE(testing::Message() << "side " << int(c.side) << ", drag " << c.drag);
        form->DestroyComponents();
        TPanel* p = Panel(c.side);
        TdnSplitter* s = Split(p);
        Show();
        Drag(s, c.drag);
        EXPECT_EQ(Vertical(c.side) ? p->Width() : p->Height(), c.expected);
        // At the upper limit on the left the bar spans 392 to 400, and at size 0 it spans 0 to 8;
        // both must still lie inside the form.
        RECT r = s->BoundsRect();
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 400 && r.bottom <= 300)
            << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    }
}

TEST_F(Splitter, ADragLeavesRoomForTheOtherControlsOfItsAxisAndGoesBackFromTheLimit) {
    TPanel* right = Panel(alRight, 50);
    Panel(alTop, 40);  // across the other axis: takes nothing from the width
    TPanel* p = Panel(alLeft);
    TdnSplitter* s = Split(p);
    Show();
    Drag(s, 1000);
    // The limit is 342: the form's width less the right panel and the bar. The bar then ends at
    // 350, exactly where the right panel begins.
    EXPECT_EQ(p->Width(), 400 - 50 - 8);
    EXPECT_EQ(s->BoundsRect().right, right->Left());
    // The second drag counts from the limited width, 342 - 42 = 300. Counting from the overshoot
    // of 1100 would leave the control stuck at its limit.
    Drag(s, -42);
    EXPECT_EQ(p->Width(), 300);
}

TEST_F(Splitter, ADisabledBarOrOneThatMustNotDragStaysPut) {
    // Each pass blocks the drag in exactly one way: first a disabled bar with AllowDrag true, then
    // an enabled bar with AllowDrag false. Either one alone has to be enough.
    for (bool enabled : {false, true}) {
        form->DestroyComponents();
        TPanel* p = Panel(alLeft);
        TdnSplitter* s = Split(p);
        s->SetEnabled(enabled);
        s->AllowDrag = !enabled;
        Show();
        Drag(s, 40);
        EXPECT_EQ(p->Width(), 100) << "enabled " << enabled;
    }
}

// Snapped: the control collapses to its side and the bar lies there; the
// button brings the control back at its size.
struct SnapCase {
    TAlign side;
    std::vector<LONG> snapped;
};
// The bar keeps its 8 pixels of thickness and lies against the control's own edge of the form, for
// example 400 - 8 = 392 on the right. The order of the rows matches SideCases.
const SnapCase SnapCases[] = {
    {alLeft, {0, 0, 8, 300}},
    {alTop, {0, 0, 400, 8}},
    {alRight, {392, 0, 400, 300}},
    {alBottom, {0, 292, 400, 300}},
};

TEST_F(Splitter, SnappedCollapsesTheControlToItsSideAndTheButtonBringsItBack) {
    for (const SnapCase& c : SnapCases) {
        SCOPED_TRACE(testing::Message() << "side " << int(c.side));
        form->DestroyComponents();
        TPanel* p = Panel(alNone);
        auto* s = new TdnSplitter(form);
        s->SetSize(8);
        s->ButtonVisible = true;
        s->SetIsSnapped(true);  // before it knows its control, as an element sets it
        s->SetAlignControl(p);
        // The side comes last, after the snap and the control, so the snapped state has to survive
        // until there is a side to collapse to.
        p->SetAlign(c.side);
        Show();
        EXPECT_TRUE(p->Collapsed());
        // A collapsed control keeps Visible true while its window is hidden. This is what tells a
        // snap from a control hidden by the program.
        EXPECT_TRUE(p->Visible());
        EXPECT_FALSE(platformtest::WindowVisible(p));
        EXPECT_EQ(Bounds(s), c.snapped);
        ClickButton(s);
        EXPECT_FALSE(s->IsSnapped());
        EXPECT_TRUE(platformtest::WindowVisible(p));
        // The size from before the collapse must be remembered, even though the control was
        // snapped before it was ever shown.
        EXPECT_EQ(Vertical(c.side) ? p->Width() : p->Height(), 100);
        // The address of c gives its row number, which works only while c is a reference into
        // SnapCases; a copy would make the subtraction meaningless.
        EXPECT_EQ(Bounds(s), SideCases[&c - SnapCases].splitter);
        ClickButton(s);
        EXPECT_TRUE(s->IsSnapped());
        EXPECT_EQ(Bounds(s), c.snapped);
    }
}

TEST_F(Splitter, ADragOfASnappedBarGrowsTheControlFromNothing) {
    TPanel* p = Panel(alLeft);
    TdnSplitter* s = Split(p);
    s->SetIsSnapped(true);
    Show();
    // The drag starts from the collapsed size of 0, so the control ends at 30. Starting from the
    // remembered 100 would give 130.
    Drag(s, 30);
    EXPECT_FALSE(s->IsSnapped());
    EXPECT_FALSE(p->Collapsed());
    EXPECT_EQ(p->Width(), 30);
}

TEST_F(Splitter, FreedItBringsACollapsedControlBack) {
    TPanel* p = Panel(alLeft);
    TdnSplitter* s = Split(p);
    s->SetIsSnapped(true);
    Show();
    ASSERT_TRUE(p->Collapsed());
    // With the bar gone there would be no button left to restore the panel, so the bar has to undo
    // the collapse and clear the panel's Follower as it is destroyed.
    delete s;
    EXPECT_FALSE(p->Collapsed());
    EXPECT_EQ(p->Follower(), nullptr);
    EXPECT_TRUE(platformtest::WindowVisible(p));
}

// The button along a 300-pixel bar (or 400 across the top).
struct ButtonCase {
    TAlign side;
    // Held as a plain byte rather than an enumeration, so the table can also carry a code that is
    // none of the known ones.
    std::uint8_t align;
    int position;
    std::uint8_t widthType;
    int width;
    std::vector<LONG> rect;
};
// Centred, the start is (300 - 60) / 2 = 120 plus the position; for baRightBottom the position
// counts back from the end, 300 - 60 - 5 = 235. Lengths are limited to the bar and starts to 0 up
// to 300 - 60 = 240. The INT_MAX and INT_MIN rows need that limit to hold where plain int
// arithmetic would overflow.
const ButtonCase ButtonCases[] = {
    {alLeft, baLeftTop, 0, btwPixels, 0, {0, 0, 8, 50}},  // the default length
    {alLeft, baLeftTop, 12, btwPixels, 60, {0, 12, 8, 72}},
    {alLeft, baCenter, 0, btwPixels, 60, {0, 120, 8, 180}},
    {alLeft, baCenter, 10, btwPixels, 60, {0, 130, 8, 190}},
    {alLeft, baRightBottom, 5, btwPixels, 60, {0, 235, 8, 295}},
    {alLeft, baLeftTop, 0, btwPercentage, 50, {0, 0, 8, 150}},
    {alLeft, baCenter, 0, btwPercentage, 300, {0, 0, 8, 300}},
    {alLeft, baCenter, INT_MAX, btwPixels, 60, {0, 240, 8, 300}},
    {alLeft, baRightBottom, INT_MIN, btwPixels, 60, {0, 240, 8, 300}},
    {alLeft, baLeftTop, -40, btwPixels, 1000, {0, 0, 8, 300}},
    {alTop, baCenter, 0, btwPixels, 60, {170, 0, 230, 8}},
    {alBottom, 7, 3, btwPixels, 60, {3, 0, 63, 8}},  // an unknown code: from the start
};

TEST_F(Splitter, TheButtonLiesWhereItsAlignPositionAndWidthSay) {
    for (const ButtonCase& c : ButtonCases) {
        SCOPED_TRACE(testing::Message() << "side " << int(c.side) << ", align " << int(c.align) << ", position "
                                        << c.position << ", width " << c.width << " type " << int(c.widthType));
        form->DestroyComponents();
        TdnSplitter* s = Split(Panel(c.side));
        s->ButtonVisible = true;
        s->ButtonAlign = c.align;
        s->ButtonPosition = c.position;
        s->ButtonWidthType = c.widthType;
        s->ButtonWidth = c.width;
        Show();
        EXPECT_EQ(Corners(s->ButtonRect()), c.rect);
        s->ButtonVisible = false;
        // A hidden button has an empty rectangle whatever its other settings are.
        EXPECT_EQ(Corners(s->ButtonRect()), (std::vector<LONG>{0, 0, 0, 0}));
    }
}

// The look: the bar in its parent's colour, the button filled, an arrow at
// each end of it pointing where the control goes, grip dots between them
// with their shadow, and the highlight under the pointer.
class SplitterLook : public Splitter {
protected:
    // The five colours differ from each other and from the form's silver, so the colour of a pixel
    // tells which part was painted there.
    static constexpr TColor Fill = clNavy, Arrow = clYellow, Light = clLime, Shadow = clRed, Hot = clAqua;

    // The centred button of 100 covers 100 to 200 on an upright bar and 150 to 250 on a horizontal
    // one. The pixel positions in the tests below rely on this.
    TdnSplitter* Make(TAlign side) {
        TdnSplitter* s = Split(Panel(side));
        s->ButtonVisible = true;
        s->ButtonAlign = baCenter;
        s->ButtonWidth = 100;
        s->ButtonColor = Fill;
        s->ArrowColor = Arrow;
        s->TextureColor1 = Light;
        s->TextureColor2 = Shadow;
        s->ButtonHighlightColor = Hot;
        Show();
        return s;
    }
    // The lambda holds the bar's pointer, so it must not be used after the bar is freed.
    static auto Pixels(TdnSplitter* s) {
        return [s](int x, int y) { return platformtest::PixelOf(s, x, y); };
    }
    // The scan counts from 0, so the offset of the searched part is added for each pixel read and
    // added again to the result. A hit in row 5 of a part that starts at y = 180 is reported as
    // 185, in the bar's coordinates.
    static pixelscan::Box BoxOf(TdnSplitter* s, TColor color, RECT within) {
        auto pixel = Pixels(s);
        pixelscan::Box box =
            pixelscan::BoxOf([&](int x, int y) { return pixel(x + within.left, y + within.top); },
                             static_cast<int>(within.right - within.left), static_cast<int>(within.bottom - within.top),
                             [color](COLORREF c) { return c == ColorToRGB(color); });
        if (box.Empty()) return box;
        return {box.left + static_cast<int>(within.left), box.top + static_cast<int>(within.top),
                box.right + static_cast<int>(within.left), box.bottom + static_cast<int>(within.top)};
    }
    // Whether the arrow in the part of the button points to the start
    // (left or up): its tip is a single pixel on that side.
    static bool PointsToStart(TdnSplitter* s, RECT part) {
        pixelscan::Box arrow = BoxOf(s, Arrow, part);
        bool vertical = Vertical(s->Align());
        // Length of the arrow's line of pixels at one column of an upright bar or one row of a
        // horizontal one. Runs include both ends, hence the + 1; a broken or missing line gives 0,
        // which matches neither tip nor base.
        auto runAt = [&](int at) {
            auto pixel = Pixels(s);
            pixelscan::Runs runs = vertical
                                       ? pixelscan::ColumnRuns(pixel, at, arrow.top, arrow.bottom, ColorToRGB(Arrow))
                                       : pixelscan::RowRuns(pixel, at, arrow.left, arrow.right, ColorToRGB(Arrow));
            return runs.size() == 1 ? runs[0].second - runs[0].first + 1 : 0;
        };
        // The box's right and bottom lie one past the last pixel, so the end edge is one less.
        int startEdge = vertical ? arrow.left : arrow.top, endEdge = (vertical ? arrow.right : arrow.bottom) - 1;
        // One of the two edges must be the 7-pixel base. Without this check a stray single pixel
        // could pass for a tip.
        EXPECT_EQ(std::max(runAt(startEdge), runAt(endEdge)), 7);
        return runAt(startEdge) == 1;
    }
};

TEST_F(SplitterLook, TheBarTakesItsParentsColourAndTheButtonItsOwn) {
    TdnSplitter* s = Make(alLeft);
    RECT b = s->ButtonRect();
    ASSERT_EQ(Corners(b), (std::vector<LONG>{0, 100, 8, 200}));
    // Rows 20 and 250 lie on either side of the button's 100 to 200.
    EXPECT_EQ(platformtest::PixelOf(s, 4, 20), ColorToRGB(clSilver));
    EXPECT_EQ(platformtest::PixelOf(s, 4, 250), ColorToRGB(clSilver));
    pixelscan::Box fill = BoxOf(s, Fill, {0, 0, 8, 300});
    EXPECT_EQ(fill, (pixelscan::Box{0, 100, 8, 200}));
    // The bounding box would be the same with the corners left unpainted, so two opposite corners
    // are checked as well.
    EXPECT_EQ(platformtest::PixelOf(s, 0, 100), ColorToRGB(Fill));
    EXPECT_EQ(platformtest::PixelOf(s, 7, 199), ColorToRGB(Fill));
}

TEST_F(SplitterLook, ArrowsAtBothEndsPointToTheControlsSideAndAwayWhenSnapped) {
    struct Case {
        TAlign side;
        bool toStart;  // unsnapped
    };
    for (Case c : {Case{alLeft, true}, Case{alTop, true}, Case{alRight, false}, Case{alBottom, false}}) {
        SCOPED_TRACE(testing::Message() << "side " << int(c.side));
        form->DestroyComponents();
        TdnSplitter* s = Make(c.side);
        RECT b = s->ButtonRect();
        bool vertical = Vertical(c.side);
        RECT first = vertical ? RECT{b.left, b.top, b.right, b.top + 20} : RECT{b.left, b.top, b.left + 20, b.bottom};
        RECT last =
            vertical ? RECT{b.left, b.bottom - 20, b.right, b.bottom} : RECT{b.right - 20, b.top, b.right, b.bottom};
        for (bool snapped : {false, true}) {
            s->SetIsSnapped(snapped);
            // Read again because snapping moves the bar and its control; the end parts must come
            // from the button as it is now.
            b = s->ButtonRect();
            first = vertical ? RECT{b.left, b.top, b.right, b.top + 20} : RECT{b.left, b.top, b.left + 20, b.bottom};
            last = vertical ? RECT{b.left, b.bottom - 20, b.right, b.bottom}
                            : RECT{b.right - 20, b.top, b.right, b.bottom};
            ASSERT_FALSE(BoxOf(s, Arrow, first).Empty()) << "snapped " << snapped;
            ASSERT_FALSE(BoxOf(s, Arrow, last).Empty()) << "snapped " << snapped;
            // Snapping reverses the direction: on the left, true != false expects an arrow to the
            // start, and true != true expects one away from it.
            EXPECT_EQ(PointsToStart(s, first), c.toStart != snapped) << "snapped " << snapped;
            EXPECT_EQ(PointsToStart(s, last), c.toStart != snapped) << "snapped " << snapped;
            // Nothing of the arrow's colour between the ends.
            RECT middle = vertical ? RECT{b.left, b.top + 20, b.right, b.bottom - 20}
                                   : RECT{b.left + 20, b.top, b.right - 20, b.bottom};
            EXPECT_TRUE(BoxOf(s, Arrow, middle).Empty());
        }
    }
}

TEST_F(SplitterLook, GripDotsBetweenTheArrowsHaveTheirShadowBelowRight) {
    TdnSplitter* s = Make(alLeft);
    auto pixel = Pixels(s);
    int lights = 0;
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 8; ++x)
            if (pixel(x, y) == ColorToRGB(Light)) {
                ++lights;
                EXPECT_EQ(pixel(x + 1, y + 1), ColorToRGB(Shadow)) << x << "," << y;
                // The dots must keep more than 10 pixels from both ends of the button, where the
                // arrows are.
                EXPECT_GT(y, 100 + 10);
                EXPECT_LT(y, 200 - 10);
            }
    // Without a minimum count the loop would pass on a button that has no dots at all.
    EXPECT_GT(lights, 10);
}

TEST_F(SplitterLook, TheButtonUnderThePointerIsHighlighted) {
    TdnSplitter* s = Make(alLeft);
    // The pointer is just inside the button, while the pixel read is its corner, which is plain
    // fill when not highlighted.
    platformtest::Move(s, 1, 101);
    EXPECT_EQ(platformtest::PixelOf(s, 0, 100), ColorToRGB(Hot));
    platformtest::Move(s, 1, 20);  // the bar, off the button
    EXPECT_EQ(platformtest::PixelOf(s, 0, 100), ColorToRGB(Fill));
    // This takes precedence over ButtonHighlightColor, which is still set to Hot.
    s->AutoHighlightColor = true;
    platformtest::Move(s, 1, 101);
    // Navy halfway to white.
    EXPECT_EQ(s->HighlightColor(), 0xBF7F7F);
    EXPECT_EQ(platformtest::PixelOf(s, 0, 100), 0xBF7F7Fu);
    platformtest::Leave(s);
    EXPECT_EQ(platformtest::PixelOf(s, 0, 100), ColorToRGB(Fill));
    // A click on it moves the bar away from the pointer: no highlight then.
    platformtest::Move(s, 1, 101);
    // The snap carries the bar from x = 100 to 0. No further move or leave is sent, so the
    // highlight must be cleared as part of the click.
    platformtest::Click(s, Button::Left, 1, 101);
    ASSERT_TRUE(s->IsSnapped());
    EXPECT_EQ(platformtest::PixelOf(s, 0, 100), ColorToRGB(Fill));
}

TEST_F(Splitter, TheBarShowsTheResizeCursorAndTheButtonItsOwn) {
    struct Case {
        TAlign side;
        TCursor buttonCursor;
        bool allowDrag;
        const char* bar;
        const char* button;
    };
    const Case cases[] = {
        {alLeft, crHandPoint, true, "SplitH", "PointingHand"},
        {alBottom, crHandPoint, true, "SplitV", "PointingHand"},
        // 255 is a cursor of the program's own; none is added, so the arrow.
        {alLeft, 255, true, "SplitH", "Arrow"},
        {alTop, crDefault, false, "Arrow", "Arrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << int(c.side) << ", cursor " << c.buttonCursor);
        form->DestroyComponents();
        TdnSplitter* s = Split(Panel(c.side));
        s->ButtonVisible = true;
        s->ButtonCursor = c.buttonCursor;
        s->AllowDrag = c.allowDrag;
        Show();
        RECT b = s->ButtonRect();
        bool vertical = Vertical(c.side);
        // The button keeps its default place and length here, so these points have to stay clear
        // of it.
        platformtest::Move(s, vertical ? 2 : 300, vertical ? 250 : 2);
        EXPECT_EQ(platformtest::CursorShape(s), c.bar);
        // The pointer goes straight from the bar to the button, so the button's cursor has to
        // replace the one already showing.
        platformtest::Move(s, static_cast<int>(b.left) + 2, static_cast<int>(b.top) + 2);
        EXPECT_EQ(platformtest::CursorShape(s), c.button);
    }
}

TEST_F(Splitter, TheResizeCursorHoldsTheScreenWhileABarIsDragged) {
    TdnSplitter* s = Split(Panel(alTop));
    Show();
    EXPECT_EQ(platformtest::ScreenCursorShape(), "");
    platformtest::Press(s, Button::Left, 20, 3);
    // The cursor is checked both as the program sees it on Screen and as the platform reports it,
    // since the two could drift apart.
    EXPECT_EQ(Screen->Cursor(), crVSplit);
    EXPECT_EQ(platformtest::ScreenCursorShape(), "SplitV");
    // At y = 900 the pointer is far outside the 300-pixel form, where a cursor set on the bar
    // alone would not apply.
    platformtest::Move(s, 20, 900, HoldLeft);  // far past the limit
    EXPECT_EQ(platformtest::ScreenCursorShape(), "SplitV");
    // The release also happens off the bar and must still restore the cursor, or the resize shape
    // would stay on for the whole program.
    platformtest::Release(s, Button::Left, 20, 900);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(platformtest::ScreenCursorShape(), "");
}

}  // namespace
