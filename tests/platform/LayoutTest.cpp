// Alignment in a parent: the order of each side's controls, followers,
// collapsed controls; and the cursors of controls and of the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt/TestSupport.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

namespace {

std::vector<LONG> Bounds(const TControl* c) {
    RECT r = c->BoundsRect();
    return {r.left, r.top, r.right, r.bottom};
}

// A shown 400 by 300 form.
class Layout : public testing::Test {
protected:
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(10, 10, 400, 300);
        form->Show();
        platformtest::ProcessEvents();
    }
    void TearDown() override { delete form; }
    TPanel* Panel(int left, int top, int size, TAlign align) {
        auto* p = new TPanel(form);
        p->SetParent(form);
        p->SetBounds(left, top, size, size);
        p->SetAlign(align);
        return p;
    }
    TForm* form = nullptr;
};

// Three controls of 20 aligned to one side where they lie, then one of them
// moved along it: the nearest to the side goes first.
// Controls that tie keep the order they came in.
TEST_F(Layout, ControlsAtOnePlaceKeepTheOrderTheyCameIn) {
    TPanel* a = Panel(0, 0, 20, alTop);
    TPanel* b = Panel(0, 0, 20, alTop);
    EXPECT_EQ(a->Top(), 0);
    EXPECT_EQ(b->Top(), 20);
    TPanel* c = Panel(0, 0, 20, alBottom);
    TPanel* d = Panel(0, 0, 20, alBottom);
    EXPECT_EQ(c->Top(), 280);
    EXPECT_EQ(d->Top(), 260);
}

struct OrderCase {
    TAlign side;
    std::vector<int> before;  // Left or Top of a, b, c
    int moved, to;            // which one (0 to 2) goes where
    std::vector<int> after;
};
const OrderCase OrderCases[] = {
    {alTop, {0, 20, 40}, 2, -5, {20, 40, 0}},
    {alTop, {0, 20, 40}, 0, 30, {20, 0, 40}},
    {alLeft, {0, 20, 40}, 2, -5, {20, 40, 0}},
    // Bottom and right: the largest Top or Left lies nearest the side.
    {alBottom, {280, 260, 240}, 2, 1000, {260, 240, 280}},
    {alBottom, {280, 260, 240}, 0, 250, {260, 280, 240}},
    {alRight, {380, 360, 340}, 2, 1000, {360, 340, 380}},
};

TEST_F(Layout, EachSidesControlsGoInTheOrderOfTheirPlaceAlongIt) {
    for (const OrderCase& c : OrderCases) {
        SCOPED_TRACE(testing::Message() << "side " << int(c.side) << ", " << c.moved << " to " << c.to);
        form->DestroyComponents();
        bool vertical = c.side == alTop || c.side == alBottom;
        std::vector<TPanel*> panels;
        for (int at : c.before) panels.push_back(Panel(vertical ? 0 : at, vertical ? at : 0, 20, c.side));
        auto places = [&] {
            std::vector<int> placed;
            for (TPanel* p : panels) placed.push_back(vertical ? p->Top() : p->Left());
            return placed;
        };
        EXPECT_EQ(places(), c.before);
        TPanel* moved = panels[static_cast<std::size_t>(c.moved)];
        if (vertical)
            moved->SetTop(c.to);
        else
            moved->SetLeft(c.to);
        EXPECT_EQ(places(), c.after);
        form->AlignControls();
        EXPECT_EQ(places(), c.after);  // and the order holds
    }
}

TEST_F(Layout, AFollowerComesRightAfterTheControlItFollowsWhereverItWas) {
    TPanel* follower = Panel(0, 0, 10, alLeft);  // first in, at the very left
    TPanel* other = Panel(0, 0, 30, alLeft);
    TPanel* followed = Panel(200, 0, 50, alLeft);
    followed->SetFollower(follower);
    form->AlignControls();
    EXPECT_EQ(other->Left(), 0);
    EXPECT_EQ(followed->Left(), 30);
    EXPECT_EQ(follower->Left(), 80);
    // A follower of another side keeps its own place.
    follower->SetAlign(alRight);
    EXPECT_EQ(Bounds(follower), (std::vector<LONG>{390, 0, 400, 300}));
    EXPECT_EQ(followed->Left(), 30);
    // No ring: the control it follows cannot follow it.
    follower->SetFollower(followed);
    EXPECT_EQ(follower->Follower(), nullptr);
    // A control follows one at a time, and a freed one is let go.
    other->SetFollower(follower);
    EXPECT_EQ(followed->Follower(), nullptr);
    delete other;
    follower->SetAlign(alLeft);
    EXPECT_EQ(followed->Left(), 0);
    EXPECT_EQ(follower->Left(), 50);
}

TEST_F(Layout, ACollapsedControlKeepsItsPlaceButIsNotShownAndTakesNoRoom) {
    TPanel* left = Panel(0, 0, 100, alLeft);
    TPanel* rest = Panel(0, 0, 10, alClient);
    left->SetCollapsed(true);
    EXPECT_TRUE(left->Visible());
    EXPECT_EQ(left->Width(), 100);
    EXPECT_FALSE(platformtest::WindowVisible(left));
    EXPECT_EQ(Bounds(rest), (std::vector<LONG>{0, 0, 400, 300}));
    // Hidden and shown again while collapsed, it stays out of view.
    left->SetVisible(false);
    left->SetVisible(true);
    EXPECT_FALSE(platformtest::WindowVisible(left));
    left->SetCollapsed(false);
    EXPECT_TRUE(platformtest::WindowVisible(left));
    EXPECT_EQ(Bounds(rest), (std::vector<LONG>{100, 0, 400, 300}));
}

TEST_F(Layout, AControlShowsItsCursorOrItsParents) {
    TPanel* p = Panel(10, 10, 100, alNone);
    const std::pair<TCursor, const char*> cases[] = {
        {crDefault, "Arrow"}, {crIBeam, "IBeam"},    {crHSplit, "SplitH"},          {crSizeWE, "SizeHor"},
        {crNone, "Blank"},    {crHourGlass, "Wait"}, {crHandPoint, "PointingHand"}, {crSizeAll, "SizeAll"},
        {100, "Arrow"},  // a cursor of the program's own that it never added
    };
    for (auto [cursor, shape] : cases) {
        p->SetCursor(cursor);
        EXPECT_EQ(p->Cursor(), cursor);
        EXPECT_EQ(platformtest::CursorShape(p), shape) << cursor;
    }
    p->SetCursor(crDefault);
    form->SetCursor(crCross);
    EXPECT_EQ(platformtest::CursorShape(p), "Cross");
}

TEST_F(Layout, AGraphicControlsCursorShowsOnItsParentWhileThePointerIsOverIt) {
    auto* g = new TGraphicControl(form);
    g->SetParent(form);
    g->SetBounds(50, 50, 40, 40);
    g->SetCursor(crHandPoint);
    form->SetCursor(crIBeam);
    platformtest::Move(form, 10, 10);
    EXPECT_EQ(platformtest::CursorShape(form), "IBeam");
    platformtest::Move(form, 60, 60);
    EXPECT_EQ(platformtest::CursorShape(form), "PointingHand");
    g->SetCursor(crCross);  // changed under the pointer
    EXPECT_EQ(platformtest::CursorShape(form), "Cross");
    g->SetCursor(crDefault);
    EXPECT_EQ(platformtest::CursorShape(form), "IBeam");
    g->SetCursor(crSizeNS);
    platformtest::Move(form, 100, 60);
    EXPECT_EQ(platformtest::CursorShape(form), "IBeam");
}

TEST_F(Layout, TheScreenCursorHoldsEveryWindowUntilItIsTheDefaultAgain) {
    TPanel* p = Panel(10, 10, 100, alNone);
    p->SetCursor(crIBeam);
    EXPECT_EQ(platformtest::ScreenCursorShape(), "");
    for (auto [cursor, shape] : {std::pair<TCursor, const char*>{crHourGlass, "Wait"}, {crAppStart, "Busy"}}) {
        Screen->SetCursor(cursor);
        EXPECT_EQ(Screen->Cursor(), cursor);
        EXPECT_EQ(platformtest::ScreenCursorShape(), shape);
    }
    Screen->SetCursor(crDefault);
    EXPECT_EQ(platformtest::ScreenCursorShape(), "");
    EXPECT_EQ(platformtest::CursorShape(p), "IBeam");
}

}  // namespace
