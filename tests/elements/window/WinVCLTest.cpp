/*
 * Drives the shared window element base through small panels on a real form and checks how its
 * properties reach the control, its splitter and its hosts. The pattern is to create the form,
 * make an element, set its properties, call Init, then Place where a host is involved, since both
 * calls act on the values set before them. Simulated input and resizes follow, and results are
 * read from control bounds, from WindowElements or from Journal, the shared list of texts that
 * watched outputs append to. Later fixtures build on the first: one adds watched outputs, the
 * other host panels, tabs and splitters. Elements belong to the fixture and are freed before the
 * form.
 */
#include "tests/elements/window/WindowFixture.h"

#include "platform/vcl/ExtCtrls.h"

#include <initializer_list>

namespace {

using platformtest::Button;

// A window element around a plain windowed control on the form.
struct TTestElement : TWinVCL {
    // The owner must be a TWinControl, because the cast is unchecked and the panel becomes its
    // child at once. Control has to be set here, before Init, as the base works on the control
    // through that pointer. The name is given now because Init registers the element under it.
    explicit TTestElement(TComponent* owner, const char* name = "Panel") : TWinVCL(owner) {
        panel = new TPanel(owner);
        panel->SetParent(static_cast<TWinControl*>(owner));
        panel->SetName(name);
        Control = panel;
    }
    // Notes the index the lookup of AttachName produced instead of attaching anything. The value
    // stays -1 when the base finds no such name and so makes no call.
    void AttachTo(std::int32_t index) override { attachedTo = index; }
    TPanel* panel;
    std::int32_t attachedTo = -1;
};

// Keeps the elements a test makes alive until the test ends or clears them, and frees them while
// their form still exists.
class WinVCL : public WindowTest {
protected:
    // Returns an element that is not yet initialised, so the caller can still change properties
    // before Init. Its bounds are left 10, top 20, right 110 and bottom 70, the numbers that the
    // anchor cases start from. The pointer is borrowed: growing the vector does not move the
    // element, but clearing the vector frees it.
    TTestElement* MakeElement(const char* name = "Panel") {
        auto* e = new TTestElement(form->Form, name);
        elements.emplace_back(e);
        e->Left = 10;
        e->Top = 20;
        e->Width = 100;
        e->Height = 50;
        e->Visible = e->Enabled = true;
        e->Font = FontRec("MS Sans Serif", 8, 0, clBlack, 1);
        return e;
    }
    // The order matters: the panels have the form as owner and parent, so the elements must let go
    // of them before the base fixture takes the form down.
    void TearDown() override {
        elements.clear();
        WindowTest::TearDown();
    }
    std::vector<std::unique_ptr<TTestElement>> elements;
};

// The form holds index 0 and the unnamed element is skipped, so the later four take indexes 1 to 4
// in the order of their Init calls, which makes five entries in all. Twin names are both kept, and
// a lookup ignores case.
TEST_F(WinVCL, RegistersByControlNameInInitOrderAndFindsTheFirstOfTwinNames) {
    MakeForm();
    auto* unnamed = MakeElement("");
    unnamed->Init();
    auto* first = MakeElement("Twin");
    first->Init();
    auto* second = MakeElement("twin");
    second->Init();
    auto* attaching = MakeElement("Other");
    // Matches both "Twin" at 1 and "twin" at 2; the lookup stops at the lower index, so attachedTo
    // becomes 1.
    attaching->AttachName = "TWIN";
    attaching->Init();
    auto* lost = MakeElement("Lost");
    lost->AttachName = "Nobody";
    lost->Init();

    ASSERT_EQ(WindowElements->Count(), 5);
    EXPECT_EQ(WindowElements->Strings(0), "Form0");
    EXPECT_EQ(WindowElements->Objects(1), first);
    EXPECT_EQ(WindowElements->Objects(2), second);
    EXPECT_EQ(attaching->attachedTo, 1);
    EXPECT_EQ(lost->attachedTo, -1);
    EXPECT_EQ(WindowElements->IndexOf("panel"), -1);  // the unnamed one took no part
}

// Code 9 is applied after each known code, which shows that an unknown code keeps the current
// alignment instead of falling back to alNone.
TEST_F(WinVCL, AlignCodesMapToAlignmentsAndUnknownCodesChangeNothing) {
    MakeForm();
    const std::pair<std::uint8_t, TAlign> cases[] = {{0, alNone},  {1, alLeft},   {2, alTop},
                                                     {3, alRight}, {4, alBottom}, {5, alClient}};
    for (auto [code, alignment] : cases) {
        auto* e = MakeElement();
        e->Align = code;
        e->Init();
        EXPECT_EQ(e->Control->Align(), alignment) << int(code);
        e->ApplyAlign(9);
        EXPECT_EQ(e->Control->Align(), alignment) << "code 9 after " << int(code);
    }
}

// The form's client area is 400 by 300 here, so the element's own bounds of 10, 20, 100 and 50
// give way entirely. The second half checks that the fill is repeated on a resize and not just
// computed at Init.
TEST_F(WinVCL, ClientAlignmentFillsTheParent) {
    MakeForm();
    auto* e = MakeElement();
    e->Align = 5;
    e->Init();
    EXPECT_EQ(e->Control->Left(), 0);
    EXPECT_EQ(e->Control->Top(), 0);
    EXPECT_EQ(e->Control->Width(), 400);
    EXPECT_EQ(e->Control->Height(), 300);
    ShowForm();
    platformtest::ResizeWindow(form->Form, 500, 350);
    EXPECT_EQ(e->Control->Width(), 500);
    EXPECT_EQ(e->Control->Height(), 350);
}

// The common margin wins over a single one: with Margin 4, a MarginLeft of 10 is lost and all
// sides become 4. Left at its default, Margin does not interfere, so 10 and 2 arrive and the unset
// sides stay 0.
TEST_F(WinVCL, MarginAboveZeroReplacesAllFourMargins) {
    MakeForm();
    auto* replaced = MakeElement();
    replaced->Margin = 4;
    replaced->MarginLeft = 10;
    replaced->Init();
    auto* kept = MakeElement();
    kept->MarginLeft = 10;
    kept->MarginTop = 2;
    kept->Init();
    TMargins a = replaced->Control->Margins(), b = kept->Control->Margins();
    EXPECT_EQ((std::vector<int>{a.Left, a.Top, a.Right, a.Bottom}), (std::vector<int>{4, 4, 4, 4}));
    EXPECT_EQ((std::vector<int>{b.Left, b.Top, b.Right, b.Bottom}), (std::vector<int>{10, 2, 0, 0}));
}

// With 5 kept free on both sides, the width is 400 - 5 - 5 = 390, and the control starts at 5, 5
// instead of in the corner.
TEST_F(WinVCL, AlignedWithMarginsKeepsThemFree) {
    MakeForm();
    auto* e = MakeElement();
    e->Margin = 5;
    e->AlignWithMargins = true;
    e->Align = 2;  // top
    e->Init();
    EXPECT_EQ(e->Control->Left(), 5);
    EXPECT_EQ(e->Control->Top(), 5);
    EXPECT_EQ(e->Control->Width(), 390);
}

TEST_F(WinVCL, AnchorsKeepTheAnchoredSidesAtTheirDistanceOnEveryResize) {
    MakeForm();
    struct Case {
        bool left, top, right, bottom;
        RECT after;  // bounds after the form grows by 100 by 60
    };
    // Each case starts at 10, 20, 110, 70. An anchored side moves with its own edge of the form:
    // right anchoring alone shifts both sides by 100 to 110 and 210, while left and right together
    // stretch the control to 10 and 210. With neither vertical anchor it moves by half the growth,
    // 60 / 2 = 30, so 20 and 70 become 50 and 100.
    const Case cases[] = {
        {true, true, false, false, {10, 20, 110, 70}},
        {true, true, true, true, {10, 20, 210, 130}},
        {false, false, true, true, {110, 80, 210, 130}},
        {true, false, true, false, {10, 50, 210, 100}},  // no vertical anchor: keeps the middle
    };
    // Filled in the order of the cases, so one index serves both lists in the check below. All
    // elements are initialised before the resize, so they share the same starting size of the
    // form.
    std::vector<TTestElement*> made;
    for (const Case& c : cases) {
        auto* e = MakeElement();
        e->AnchorLeft = c.left;
        e->AnchorTop = c.top;
        e->AnchorRight = c.right;
        e->AnchorBottom = c.bottom;
        e->Init();
        made.push_back(e);
    }
    ShowForm();
    platformtest::ResizeWindow(form->Form, 500, 360);
    for (std::size_t i = 0; i < made.size(); ++i) {
        RECT r = made[i]->Control->BoundsRect();
        EXPECT_EQ(
            (std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
            (std::vector<LONG>{cases[i].after.left, cases[i].after.top, cases[i].after.right, cases[i].after.bottom}))
            << "case " << i;
    }
    // Shrinking back must restore the exact starting bounds of the control anchored on all sides;
    // a rounding loss or a distance measured afresh after each resize would show here.
    platformtest::ResizeWindow(form->Form, 400, 300);  // and back
    RECT r = made[1]->Control->BoundsRect();
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{10, 20, 110, 70}));
}

// VCL controls normally start anchored left and top. With all four flags off, Init has to replace
// that default with an empty set, not merely skip it.
TEST_F(WinVCL, NoAnchorFlagGivesTheEmptySet) {
    MakeForm();
    auto* e = MakeElement();
    e->Init();
    EXPECT_EQ(e->Control->Anchors(), 0);
}

TEST_F(WinVCL, HintSwitchesTheTooltipOnAndAnEmptyHintLeavesItAlone) {
    MakeForm();
    auto* hinted = MakeElement();
    hinted->Hint = "Hello";
    hinted->Init();
    auto* plain = MakeElement();
    // Switched on before Init on purpose: if an empty Hint were applied like any other, it would
    // turn this off, and the check below would catch it.
    plain->Control->SetShowHint(true);
    plain->Init();
    EXPECT_TRUE(hinted->Control->ShowHint());
    EXPECT_TRUE(plain->Control->ShowHint());
    ShowForm();
    EXPECT_EQ(platformtest::ToolTipAt(hinted->panel, 5, 5), "Hello");
}

TEST_F(WinVCL, FontIsAppliedUnlessTheParentsIsTaken) {
    MakeForm();
    // Set before the elements are initialised, so the one that takes its parent's font has a
    // recognisable name to inherit.
    form->Form->Font.SetName("Parent Face");
    auto* own = MakeElement();
    // The style is a bit set: 1, 2, 4 and 8 stand for bold, italic, underline and strikeout. The
    // extra 0x30 lies outside these four and must not reach the control's style.
    own->Font = FontRec("Arial Black", 24, 1 | 2 | 4 | 8 | 0x30, 0x00FFFF, 204);
    own->Init();
    auto* inherited = MakeElement();
    inherited->ParentFont = true;
    // A full font record is supplied although ParentFont is on, to show that neither its name nor
    // its size of 30 gets through.
    inherited->Font = FontRec("Ignored", 30, 1, 0x0000FF, 1);
    inherited->Init();
    const TFont& f = own->Control->Font;
    EXPECT_EQ(f.Name(), "Arial Black");
    EXPECT_EQ(f.Size(), 24);
    EXPECT_EQ(f.Color(), 0x00FFFF);
    EXPECT_EQ(f.Style(), fsBold | fsItalic | fsUnderline | fsStrikeOut);  // other bits dropped
    EXPECT_EQ(inherited->Control->Font.Name(), "Parent Face");
    EXPECT_NE(inherited->Control->Font.Size(), 30);
}

// Watches the outputs of one element. Most events can arrive by two routes, the window procedure
// hook and the control's own event, and the journal shows which of them fired and in what order.
class WinVCLMessages : public WinVCL {
protected:
    // Creates the form itself, so a test using it must not call MakeForm first. KeepWindowProc has
    // to be set before Init, which decides there whether the window procedure is hooked. The
    // pointer returned belongs to the elements vector.
    TTestElement* MakeWatched(bool keepWindowProc) {
        MakeForm();
        auto* e = MakeElement();
        e->KeepWindowProc = keepWindowProc;
        e->Init();
        const std::pair<TPointLink*, const char*> outputs[] = {
            {&e->OnKeyDown, "KeyDown"},     {&e->OnKeyUp, "KeyUp"},         {&e->OnKeyPress, "KeyPress"},
            {&e->OnMouseDown, "MouseDown"}, {&e->OnMouseMove, "MouseMove"}, {&e->OnMouseUp, "MouseUp"},
            {&e->OnMouseWheel, "Wheel"},    {&e->OnSetFocus, "SetFocus"},   {&e->OnMouseEnter, "Enter"},
            {&e->OnMouseLeave, "Leave"},    {&e->OnKillFocus, "KillFocus"}, {&e->OnDblClick, "DblClick"},
            {&e->OnResize, "Resize"},       {&e->OnPaint, "Paint"},         {&e->OnControlClick, "Click"},
        };
        for (auto [link, name] : outputs) Watch(*link, name);
        ShowForm();
        // Showing the form may already size, paint or focus the panel; clearing afterwards leaves
        // the test with the entries its own input causes.
        Journal.clear();
        return e;
    }
};

// Each button event is reported twice: first by the hook with the message's key flags, then by the
// control's event with null. The flags are 1 while the left button is down and 0 at its release,
// when it no longer counts as held.
TEST_F(WinVCLMessages, LeftPressAndReleaseFireFlagsThenNullAndOneClick) {
    auto* e = MakeWatched(false);
    platformtest::Click(e->panel, Button::Left, 5, 6);
    EXPECT_EQ(Journal,
              (std::vector<std::string>{"MouseDown 1", "MouseDown null", "MouseUp 0", "MouseUp null", "Click null"}));
}

// The hook has no firing for the middle button, so the entries with flags are missing and just the
// control's own events remain. A click output is not fired either.
TEST_F(WinVCLMessages, MiddleButtonGivesOnlyTheNullFirings) {
    auto* e = MakeWatched(false);
    platformtest::Click(e->panel, Button::Middle, 5, 6);
    EXPECT_EQ(Journal, (std::vector<std::string>{"MouseDown null", "MouseUp null"}));
}

TEST_F(WinVCLMessages, DoubleClickFiresTheHookAndTheControlsMouseDown) {
    auto* e = MakeWatched(false);
    platformtest::DoubleClick(e->panel, Button::Left, 5, 6);
    // The first press and release produce five entries, indexes 0 to 4, as in the single click
    // test. The second press therefore starts at 5, and the assertion keeps the indexing below
    // within the journal.
    ASSERT_GE(Journal.size(), 7u);
    // Windows sends a double-click message in place of the second button-down message, so the hook
    // reports DblClick with the flag 1 and no second "MouseDown 1". The control still raises its
    // own mouse down for that press.
    EXPECT_EQ(Journal[5], "DblClick 1");
    EXPECT_EQ(Journal[6], "MouseDown null");
}

// A wheel message packs the held keys and buttons beside the turn. The output must carry the
// signed turn alone, so one notch gives -120 for each combination tried here.
TEST_F(WinVCLMessages, WheelNotchTowardsTheUserIsMinus120WhateverIsHeld) {
    auto* e = MakeWatched(false);
    for (int hold : {0, platformtest::HoldShift, platformtest::HoldLeft | platformtest::HoldControl}) {
        Journal.clear();
        platformtest::Wheel(e->panel, -1, hold);
        EXPECT_EQ(Journal, (std::vector<std::string>{"Wheel -120"})) << hold;
    }
}

// The y values 33 and 40 appear nowhere in the journal; a receiver that needs them cannot get them
// from this output.
TEST_F(WinVCLMessages, MouseMoveSendsTheXCoordinateOnly) {
    auto* e = MakeWatched(false);
    platformtest::Move(e->panel, 17, 33);  // the first move also enters
    platformtest::Move(e->panel, 18, 40);
    EXPECT_EQ(Journal, (std::vector<std::string>{"Enter null", "MouseMove 17", "MouseMove 18"}));
}

// One entry of each pair comes from the hook and the other from the control's event. Key down and
// key up carry the virtual key code, 65 for the A key, while key press carries the character
// typed, a lower-case "a".
TEST_F(WinVCLMessages, KeyPressOnAFocusedControlFiresEachKeyOutputTwice) {
    auto* e = MakeWatched(false);
    platformtest::Focus(e->panel);
    // Taking the focus is itself reported, so that entry is dropped before the key is typed.
    Journal.clear();
    platformtest::Type(e->panel, 'a');
    EXPECT_EQ(Journal, (std::vector<std::string>{"KeyDown 65", "KeyDown 65", "KeyPress \"a\"", "KeyPress \"a\"",
                                                 "KeyUp 65", "KeyUp 65"}));
}

TEST_F(WinVCLMessages, FocusEnterLeaveSizeAndPaintComeFromTheHook) {
    auto* e = MakeWatched(false);
    platformtest::Focus(e->panel);
    platformtest::Enter(e->panel, 3, 3);
    platformtest::Leave(e->panel);
    // The width must differ from the 100 it has, or no size change would take place and no Resize
    // entry would appear.
    e->Control->SetWidth(120);
    platformtest::Repaint(e->panel);
    auto has = [](const char* entry) { return std::count(Journal.begin(), Journal.end(), entry); };
    EXPECT_EQ(has("SetFocus null"), 1);
    EXPECT_EQ(has("Enter null"), 1);
    EXPECT_EQ(has("Leave null"), 1);
    // Size, focus and mouse entry are counted exactly, whereas the paint check below accepts more
    // than one, since a window may be painted more often than it is asked to.
    EXPECT_EQ(has("Resize null"), 1);
    EXPECT_GE(has("Paint null"), 1);
}

// An element being freed fires nothing: the elements its outputs reach may
// be gone already, as a container frees them in reverse order.
TEST_F(WinVCLMessages, AnElementBeingFreedFiresNothingAsItsControlGoes) {
    auto* e = MakeWatched(false);
    // Focus and pointer are put on the panel first, so that destroying it has a focus loss and a
    // mouse exit to report. Without them the empty journal would prove little.
    platformtest::Focus(e->panel);
    platformtest::Enter(e->panel, 3, 3);
    Journal.clear();
    // Frees the element and its panel, so e must not be used from here on.
    elements.clear();
    EXPECT_EQ(Journal, std::vector<std::string>{});
}

// With the window procedure left alone, focus, entry, exit, wheel, double click, size and paint
// have no source and stay silent. Keys still arrive, once each instead of twice.
TEST_F(WinVCLMessages, KeepWindowProcLeavesOnlyTheControlsOwnEvents) {
    auto* e = MakeWatched(true);
    platformtest::Focus(e->panel);
    platformtest::Enter(e->panel, 3, 3);
    platformtest::Leave(e->panel);
    platformtest::Wheel(e->panel, 1);
    platformtest::DoubleClick(e->panel, Button::Left, 4, 4);
    e->Control->SetWidth(130);
    platformtest::Repaint(e->panel);
    // Takes out the mouse button, move and click entries, which the control's own events can still
    // cause. Anything left after this would have come from the hook.
    Journal.erase(std::remove_if(Journal.begin(), Journal.end(),
                                 [](const std::string& s) {
                                     return s.rfind("MouseDown", 0) == 0 || s.rfind("MouseUp", 0) == 0 ||
                                            s.rfind("MouseMove", 0) == 0 || s.rfind("Click", 0) == 0;
                                 }),
                  Journal.end());
    EXPECT_EQ(Journal, std::vector<std::string>{});
    platformtest::Type(e->panel, 'b');
    EXPECT_EQ(Journal, (std::vector<std::string>{"KeyDown 66", "KeyPress \"b\"", "KeyUp 66"}));
}

// Aligned left, the control covers 0 to 100 and the bar starts at 100. Dragging from 3 to 33
// within the bar moves it by 30, so the control grows to 130 and the bar follows to 130.
TEST_F(WinVCL, SplitterTakesItsSettingsAndDragsItsControl) {
    MakeForm();
    auto* e = MakeElement();
    e->Align = 1;  // left
    e->SplitterEnabled = true;
    e->SplitterSize = 8;
    e->SplitterButtonCursor = 255;
    e->SplitterAllowDrag = true;
    e->SplitterButtonColor = clRed;
    e->Init();
    ShowForm();
    TdnSplitter* s = e->Splitter;
    ASSERT_NE(s, nullptr);
    // Owner and parent differ on purpose: being owned by the control, the bar is freed with it,
    // but as a child of the form it can lie beside the control instead of inside it.
    EXPECT_EQ(s->Owner(), e->Control);
    EXPECT_EQ(s->Parent(), form->Form);
    EXPECT_EQ(s->ButtonCursor, 255);
    EXPECT_EQ(s->AlignControl(), e->Control);
    EXPECT_EQ(s->Align(), alLeft);
    EXPECT_EQ(s->Width(), 8);
    EXPECT_EQ(s->Left(), 100);  // beside the control
    platformtest::Press(s, Button::Left, 3, 40);
    platformtest::Move(s, 33, 40, platformtest::HoldLeft);
    platformtest::Release(s, Button::Left, 33, 40);
    EXPECT_EQ(e->Control->Width(), 130);
    EXPECT_EQ(s->Left(), 130);
}

// Covers a negative index, indexes past the last tab, a valid tab and a bottom container. Init
// leaves the control on the form, and Place moves it to its host if there is a usable one.
TEST_F(WinVCL, PlaceFollowsItsHostsOnlyWhenThereAreAny) {
    MakeForm();
    auto* tabs = new TTabControl(form->Form);
    tabs->SetParent(form->Form);
    tabs->Tabs.Add("one");
    auto* dock = new TPanel(form->Form);
    dock->SetParent(form->Form);
    // The elements take the address of a pointer to the host, not the host itself, hence these
    // variables.
    TTabControl* tabHost = tabs;
    TWinControl* dockHost = dock;

    auto* none = MakeElement();
    none->TabHost = &tabHost;
    // Stands for no tab even though a host is given: the control stays on the form and the tab's
    // object stays null.
    none->TabIndex = -1;
    none->Init();
    none->Place();
    EXPECT_EQ(none->Control->Parent(), form->Form);
    EXPECT_EQ(tabs->Tabs.Count(), 1);
    EXPECT_EQ(tabs->Tabs.Objects(0), nullptr);

    // Past the host's tabs: nothing happens, whatever the index.
    for (std::int32_t index : {1, 20000000, 2147483647}) {
        SCOPED_TRACE(index);
        auto* past = MakeElement();
        past->TabHost = &tabHost;
        past->TabIndex = index;
        past->Init();
        past->Place();
        EXPECT_EQ(past->Control->Parent(), form->Form);
        EXPECT_EQ(tabs->Tabs.Count(), 1);
        EXPECT_EQ(tabs->Tabs.Objects(0), nullptr);
    }

    auto* tabbed = MakeElement();
    tabbed->TabHost = &tabHost;
    // Tab indexes count from zero, so this is the first and sole tab. Placing stores the control
    // as that tab's object, which is how the tab control knows what belongs to the tab.
    tabbed->TabIndex = 0;
    tabbed->TabAlign = 5;
    tabbed->Init();
    tabbed->Place();
    EXPECT_EQ(tabbed->Control->Parent(), tabs);
    EXPECT_EQ(tabs->Tabs.Objects(0), tabbed->Control);
    EXPECT_EQ(tabbed->Control->Align(), alClient);

    auto* docked = MakeElement();
    docked->DockHost = &dockHost;
    // The height goes to the container, not to the docked control. On the form's height of 300
    // this puts the container's top at 300 - 60 = 240.
    docked->DockHeight = 60;
    docked->DockAlign = 5;
    docked->Init();
    docked->Place();
    EXPECT_EQ(docked->Control->Parent(), dock);
    EXPECT_EQ(dock->Height(), 60);
    EXPECT_EQ(dock->Top(), 240);  // unaligned, on the bottom edge
}

// ---- Splitters, bands, tabs and the bottom container -------------------------

// Whether the bar lies against the control's edge on its side, along all
// of it.
bool Beside(const TControl* c, const TControl* s, TAlign side) {
    // Bounds are relative to the parent, so the comparison has a meaning for two children of the
    // same parent. Edges must match exactly: a control from 0 to 100 needs a left-side bar that
    // starts at 100, and a gap or overlap of one pixel fails.
    RECT r = c->BoundsRect(), b = s->BoundsRect();
    switch (side) {
    case alLeft: return b.left == r.right && b.top == r.top && b.bottom == r.bottom;
    case alTop: return b.top == r.bottom && b.left == r.left && b.right == r.right;
    case alRight: return b.right == r.left && b.top == r.top && b.bottom == r.bottom;
    case alBottom: return b.bottom == r.top && b.left == r.left && b.right == r.right;
    default: return false;
    }
}

// Looks at direct children and not at deeper levels, so a bar that ended up on another parent is
// not counted. The parent must not be null.
int SplitterCount(const TWinControl* parent) {
    int count = 0;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (dynamic_cast<TdnSplitter*>(parent->Controls(i))) ++count;
    return count;
}

// Adds hosts for the placement tests: plain panels, tab controls and elements that ask for a
// splitter. Several cases can share one form because each can have a host of its own.
class WinVCLPlaces : public WinVCL {
protected:
    // A 400 by 300 panel on the form that holds one case.
    TPanel* Host() {
        auto* host = new TPanel(form->Form);
        host->SetParent(form->Form);
        host->SetBounds(0, 0, 400, 300);
        return host;
    }
    // Moves the panel to the given parent before Init, while the form remains its owner. The
    // caller still has to call Init, and may change the alignment or add a host before that.
    TTestElement* Split(TWinControl* parent, std::uint8_t align) {
        TTestElement* e = MakeElement();
        e->panel->SetParent(parent);
        e->Align = align;
        e->SplitterEnabled = true;
        e->SplitterSize = 8;
        e->SplitterAllowDrag = true;
        return e;
    }
    TTabControl* Tabs(TWinControl* parent, std::initializer_list<const char*> captions) {
        auto* tabs = new TTabControl(form->Form);
        tabs->SetParent(parent);
        tabs->SetBounds(0, 0, 400, 300);
        for (const char* caption : captions) tabs->Tabs.Add(caption);
        return tabs;
    }
};

// Indexed by align code, so Sides[2] is alTop. It ends at code 5; unknown codes such as 6 and 9
// must not be used as an index.
const TAlign Sides[] = {alNone, alLeft, alTop, alRight, alBottom, alClient};

TEST_F(WinVCLPlaces, ASplitterIsMadeOnlyForASideAndSitsBetweenItsControlAndTheRest) {
    MakeForm();
    for (std::uint8_t code : {0, 1, 2, 3, 4, 5, 6, 9}) {
        SCOPED_TRACE(testing::Message() << "align code " << int(code));
        TPanel* host = Host();
        TTestElement* e = Split(host, code);
        auto* rest = new TPanel(form->Form);
        // Fills whatever the control and its bar leave over, so its bounds show whether the layout
        // reserved room for the bar.
        rest->SetParent(host);
        rest->SetAlign(alClient);
        e->Init();
        ShowForm();
        bool side = code >= 1 && code <= 4;
        EXPECT_EQ(e->Splitter != nullptr, side);
        EXPECT_EQ(SplitterCount(host), side ? 1 : 0);  // no stray bar anywhere
        // Has to come before the lines below: without a side there is no splitter to dereference,
        // and codes 6 and 9 lie outside Sides.
        if (!side) continue;
        EXPECT_TRUE(Beside(e->Control, e->Splitter, Sides[code]));
        EXPECT_TRUE(platformtest::WindowVisible(e->Splitter));
        // The rest starts past the bar.
        RECT b = e->Splitter->BoundsRect(), r = rest->BoundsRect();
        // True if the rest lies wholly past the bar in at least one direction. For code 1 the
        // control ends at 100 and the bar at 108, so the rest must start at 108 or later.
        EXPECT_TRUE(r.left >= b.right || r.top >= b.bottom || r.right <= b.left || r.bottom <= b.top);
    }
}

TEST_F(WinVCLPlaces, OnATabContainerTheSplitterSitsBetweenItsControlAndTheRestToo) {
    MakeForm();
    for (std::uint8_t code : {1, 2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "tab align code " << int(code));
        TTabControl* tabs = Tabs(Host(), {"one", "two"});
        TTabControl* host = tabs;
        // The element starts on the form with a side of its own, so Init makes the bar there.
        // Place must then carry both control and bar over to the tab control.
        TTestElement* e = Split(form->Form, code);
        e->TabHost = &host;
        e->TabIndex = 1;
        e->TabAlign = code;
        e->Init();
        e->Place();
        // Selects the tab that holds the control; otherwise control and bar would be hidden and
        // the visibility check would fail.
        tabs->SetTabIndex(1);
        ShowForm();
        EXPECT_EQ(e->Splitter->Parent(), tabs);
        // Control and bar both carry the index of their tab, which ties their visibility to it:
        // switching to tab 0 further down hides the two together.
        EXPECT_EQ(e->Splitter->Tag, 1);
        EXPECT_EQ(e->Control->Tag, 1);
        EXPECT_EQ(tabs->Tabs.Objects(1), e->Control);
        EXPECT_TRUE(Beside(e->Control, e->Splitter, Sides[code]));
        // Both inside the frame under the tabs, and shown with their tab only.
        RECT inside = tabs->ClientRect();
        // Narrows the rectangle in place from the whole client area to the part below the tab
        // captions, which is where placed controls belong.
        tabs->AdjustClientRect(inside);
        RECT b = e->Splitter->BoundsRect();
        EXPECT_TRUE(b.left >= inside.left && b.top >= inside.top && b.right <= inside.right &&
                    b.bottom <= inside.bottom);
        EXPECT_TRUE(platformtest::WindowVisible(e->Splitter));
        tabs->SetTabIndex(0);
        EXPECT_FALSE(platformtest::WindowVisible(e->Splitter));
        EXPECT_FALSE(platformtest::WindowVisible(e->panel));
    }
}

TEST_F(WinVCLPlaces, ASplitterFollowsItsControlIntoTheBottomContainerAndToALaterParent) {
    MakeForm();
    auto* dock = new TPanel(form->Form);
    dock->SetParent(form->Form);
    dock->SetAlign(alBottom);
    TWinControl* dockHost = dock;
    TTestElement* docked = Split(form->Form, 2);
    docked->DockHost = &dockHost;
    docked->DockHeight = 120;
    docked->DockAlign = 2;
    docked->Init();
    docked->Place();
    EXPECT_EQ(docked->Splitter->Parent(), dock);
    EXPECT_TRUE(Beside(docked->Control, docked->Splitter, alTop));
    // A docked control with no side takes its bar out of view.
    docked->ApplyAlign(5);
    // The bar is hidden, not freed: the element still holds it after the alignment changes to
    // client.
    EXPECT_FALSE(docked->Splitter->Visible());

    TTestElement* late = Split(form->Form, 1);
    // Without a parent at Init there is nowhere to put the bar, so it is made parentless. Giving
    // the panel a parent later must bring the bar along and lay it beside the control.
    late->panel->SetParent(nullptr);
    late->Init();
    EXPECT_EQ(late->Splitter->Parent(), nullptr);
    late->panel->SetParent(form->Form);
    ShowForm();
    EXPECT_EQ(late->Splitter->Parent(), form->Form);
    EXPECT_TRUE(Beside(late->Control, late->Splitter, alLeft));
}

// The paint box is 290 wide at first. A drag from 5 to 65 adds 60, giving 350 for the control, for
// its bitmap and for the left edge of the bar; a bitmap left at 290 would mean the size change did
// not reach it.
TEST_F(WinVCLPlaces, ASplitterBesideThePaintBoxResizesItAndItsBitmap) {
    MakeForm();
    TZEPaintBoxVCL* box = NewPaintBox();
    box->Align = 1;
    box->SplitterEnabled = true;
    box->SplitterSize = 10;
    box->SplitterAllowDrag = true;
    box->Init();
    ShowForm();
    TdnSplitter* s = box->Splitter;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->AlignControl(), box->Control);
    EXPECT_TRUE(Beside(box->Control, s, alLeft));
    platformtest::Press(s, Button::Left, 5, 40);
    platformtest::Move(s, 65, 40, platformtest::HoldLeft);
    platformtest::Release(s, Button::Left, 65, 40);
    EXPECT_EQ(box->Control->Width(), 350);
    EXPECT_EQ(box->bitmap->Width(), 350);
    EXPECT_EQ(s->Left(), 350);
}

// Collapsing takes the control out of the layout without touching its stored width. The bar then
// lies at the host's right edge, 400, and a click on its button brings the control back to 300 to
// 400 with the bar to its left.
TEST_F(WinVCLPlaces, SnappedFromItsPropertyTheControlStartsCollapsedAtItsSide) {
    MakeForm();
    TTestElement* e = Split(Host(), 3);  // right
    e->SplitterIsSnapped = true;
    // Needed for the click below, which is how the control is brought back.
    e->SplitterButtonVisible = true;
    e->Init();
    ShowForm();
    EXPECT_TRUE(e->Control->Collapsed());
    EXPECT_EQ(e->Control->Width(), 100);  // kept for when it comes back
    EXPECT_EQ(e->Splitter->BoundsRect().right, 400);
    RECT b = e->Splitter->ButtonRect();
    // Button bounds are relative to the bar, as the click position is; the 2 pixels added move the
    // click off the button's border.
    platformtest::Click(e->Splitter, Button::Left, static_cast<int>(b.left + 2), static_cast<int>(b.top + 2));
    EXPECT_FALSE(e->Control->Collapsed());
    EXPECT_TRUE(Beside(e->Control, e->Splitter, alRight));
    EXPECT_EQ(e->Control->BoundsRect().right, 400);
}

// Bands of 60 by 20 controls: 25 thick, 70 long with the gripper.
TEST_F(WinVCLPlaces, ElementsInBandsShareARowUnlessTheyBreakAndStayShownByDefault) {
    MakeForm();
    struct Case {
        std::vector<bool> breaks;
        std::vector<std::vector<LONG>> controls;
    };
    // A gripper takes 10, and the last band of a row stretches to the bar's full 400. In the
    // second case the first band ends at 70, so the next control starts at 70 + 10 = 80. In the
    // third, the break on the last band opens a second row from 25 to 50, while the first band
    // begins a row even without a break.
    const Case cases[] = {
        {{true, true}, {{10, 0, 400, 25}, {10, 25, 400, 50}}},
        {{true, false}, {{10, 0, 70, 25}, {80, 0, 400, 25}}},
        {{false, false, true}, {{10, 0, 70, 25}, {80, 0, 400, 25}, {10, 25, 400, 50}}},
    };
    for (const Case& c : cases) {
        // The subtraction yields the case number because c refers to the array element itself; a
        // copy in the loop would make it meaningless.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        auto* bar = new TCoolBar(form->Form);
        bar->SetParent(Host());
        bar->SetAlign(alTop);
        TCoolBar* barHost = bar;
        std::vector<TTestElement*> made;
        for (bool brk : c.breaks) {
            TTestElement* e = MakeElement();
            e->Width = 60;
            e->Height = 20;
            e->BandBar = &barHost;
            e->BandBreak = brk;
            e->BandMinHeight = 25;
            e->Init();
            made.push_back(e);
        }
        // Bands are added in the order of these calls, so band i belongs to made[i] in the checks
        // that follow.
        for (TTestElement* e : made) e->Place();
        ShowForm();
        for (std::size_t i = 0; i < made.size(); ++i) {
            RECT r = made[i]->Control->BoundsRect();
            EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), c.controls[i]) << "band " << i;
            // BandFlag at its default leaves the band and its control shown.
            EXPECT_TRUE(bar->Bands.Items(static_cast<int>(i))->Visible);
            EXPECT_FALSE(bar->Bands.Items(static_cast<int>(i))->HorizontalOnly);
            EXPECT_TRUE(platformtest::WindowVisible(made[i]->panel)) << "band " << i;
        }
        EXPECT_EQ(bar->Height(), c.controls.back()[3]);  // sized to its rows
    }
}

TEST_F(WinVCLPlaces, BandSettingsComeFromTheirProperties) {
    MakeForm();
    auto* bar = new TCoolBar(form->Form);
    bar->SetParent(form->Form);
    bar->SetAlign(alTop);
    TCoolBar* barHost = bar;
    TTestElement* e = MakeElement();
    e->BandBar = &barHost;
    e->BandMinHeight = 30;
    // Reaches the band as its minimum width, and BandValue2 as its current width.
    e->BandValue1 = 40;
    e->BandValue2 = 150;
    e->BandFixedSize = true;
    // Makes the band horizontal only, so turning the bar vertical at the end of the test hides the
    // control.
    e->BandFlag = true;
    e->BandText = "Tools";
    e->Init();
    e->Place();
    TCoolBand* band = bar->Bands.Items(0);
    EXPECT_EQ((std::vector<int>{band->MinHeight, band->MinWidth, band->Width}), (std::vector<int>{30, 40, 150}));
    EXPECT_TRUE(band->FixedSize);
    EXPECT_TRUE(band->HorizontalOnly);
    EXPECT_EQ(band->Text, "Tools");
    EXPECT_EQ(band->Control(), e->Control);
    EXPECT_TRUE(bar->AutoSize);
    EXPECT_EQ(band->BandRect().right, 150);  // fixed: no stretch
    // The control keeps its height of 50, since the minimum of 30 sets a lower limit and not a
    // fixed size.
    EXPECT_EQ(e->Control->Height(), 50);     // thicker than the band's minimum
    bar->SetVertical(true);
    EXPECT_FALSE(e->Control->Visible());  // horizontal only
}

TEST_F(WinVCLPlaces, TheBottomContainerLiesOnItsParentsBottomEdgeInTheOrderOfTops) {
    MakeForm();
    struct Case {
        TAlign dockAlign;
        std::vector<LONG> dock;  // top and bottom
    };
    // Another bottom-aligned panel of 41 lies at the bottom before.
    for (Case c : {Case{alBottom, {240, 300}}, Case{alNone, {240, 300}}}) {
        SCOPED_TRACE(int(c.dockAlign));
        TPanel* host = Host();
        auto* other = new TPanel(form->Form);
        other->SetParent(host);
        // Aligned first, so it occupies the bottom edge until the container is placed. The
        // container must then go beneath it.
        other->SetAlign(alBottom);
        auto* dock = new TPanel(form->Form);
        dock->SetParent(host);
        dock->SetAlign(c.dockAlign);
        TWinControl* dockHost = dock;
        TTestElement* e = MakeElement();
        e->DockHost = &dockHost;
        e->DockHeight = 60;
        e->DockAlign = 5;
        e->Init();
        e->Place();
        ShowForm();
        EXPECT_EQ((std::vector<LONG>{dock->Top(), dock->BoundsRect().bottom}), c.dock);
        EXPECT_TRUE(platformtest::WindowVisible(dock));
        // An aligned container takes part in the layout and pushes the other panel up until it
        // ends at 300 - 60 = 240. An unaligned one is merely laid on the edge, so nothing is said
        // about the other panel.
        if (c.dockAlign == alBottom) {
            EXPECT_EQ(other->BoundsRect().bottom, 240);  // above it now
        }
        EXPECT_EQ(e->Control->Parent(), dock);
        RECT r = e->Control->BoundsRect();
        EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{0, 0, dock->Width(), 60}));
    }
}

// With two tabs the last valid index is 1. Index 2 equals the count and is refused, not treated as
// a request to append, so the count remains 2.
TEST_F(WinVCLPlaces, TheLastTabTakesAControlAndAnIndexPastItNone) {
    MakeForm();
    TTabControl* tabs = Tabs(form->Form, {"one", "two"});
    TTabControl* tabHost = tabs;
    for (auto [index, placed] : {std::pair{1, true}, std::pair{2, false}, std::pair{-1, false}}) {
        TTestElement* e = MakeElement();
        e->TabHost = &tabHost;
        e->TabIndex = index;
        e->Init();
        e->Place();
        EXPECT_EQ(e->Control->Parent() == tabs, placed) << index;
        if (placed) {
            EXPECT_EQ(tabs->Tabs.Objects(index), e->Control);
        }
    }
    EXPECT_EQ(tabs->Tabs.Count(), 2);
}

TEST_F(WinVCLPlaces, AFreedElementLeavesNoBandOrTabPointingAtItsControl) {
    MakeForm();
    auto* bar = new TCoolBar(form->Form);
    bar->SetParent(form->Form);
    bar->SetAlign(alTop);
    TCoolBar* barHost = bar;
    TTabControl* tabs = Tabs(form->Form, {"one"});
    // Moves the tab control down so that the cool bar at the top of the form does not cover it.
    tabs->SetTop(100);
    TTabControl* tabHost = tabs;
    // Makes, initialises and places one element, either in a new band without a splitter or on the
    // first tab, aligned left with one. It is used before and after the freeing, so both rounds
    // have the same settings.
    auto place = [&](bool inBand) {
        TTestElement* e = MakeElement();
        if (inBand)
            e->BandBar = &barHost;
        else
            e->TabHost = &tabHost;
        e->SplitterEnabled = !inBand;
        e->Align = e->TabAlign = inBand ? 0 : 1;
        e->BandMinHeight = 25;
        e->Init();
        e->Place();
        return e;
    };
    // The vector is empty up to here, so the band element becomes elements[0] and the tab element
    // elements[1], as the assertions below rely on.
    place(true);
    place(false);
    ShowForm();
    ASSERT_EQ(bar->Bands.Items(0)->Control(), elements[0]->Control);
    ASSERT_EQ(tabs->Tabs.Objects(0), elements[1]->Control);
    elements.clear();  // frees both elements and their controls
    // The band and the tab themselves survive with a null control. That is why the bar has two
    // bands after the next placement, while the tab is simply filled again.
    EXPECT_EQ(bar->Bands.Items(0)->Control(), nullptr);
    EXPECT_EQ(tabs->Tabs.Objects(0), nullptr);
    // The bar went with the control that owns it, so none is left behind on the tab control.
    EXPECT_EQ(SplitterCount(tabs), 0);
    // The next placements into the same bar and tab lay out living controls only.
    TTestElement* band = place(true);
    TTestElement* tab = place(false);
    ShowForm();
    EXPECT_EQ(bar->Bands.Count(), 2);
    // After the empty band's header, in its row: no break.
    RECT r = band->Control->BoundsRect();
    // The empty band keeps 10 and the new band's gripper takes 10, so the control starts at 20 and
    // stretches to 400. Its height of 50 exceeds the band minimum of 25 and sets the row's
    // thickness.
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{20, 0, 400, 50}));
    EXPECT_EQ(tabs->Tabs.Objects(0), tab->Control);
    EXPECT_TRUE(Beside(tab->Control, tab->Splitter, alLeft));
}

}  // namespace
