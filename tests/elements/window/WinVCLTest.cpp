#include "tests/elements/window/WindowFixture.h"

#include "platform/vcl/ExtCtrls.h"

namespace {

using platformtest::Button;

// A window element around a plain windowed control on the form.
struct TTestElement : TWinVCL {
    explicit TTestElement(TComponent* owner, const char* name = "Panel") : TWinVCL(owner) {
        panel = new TPanel(owner);
        panel->SetParent(static_cast<TWinControl*>(owner));
        panel->SetName(name);
        Control = panel;
    }
    void AttachTo(std::int32_t index) override { attachedTo = index; }
    TPanel* panel;
    std::int32_t attachedTo = -1;
};

class WinVCL : public WindowTest {
protected:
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
    void TearDown() override {
        elements.clear();
        WindowTest::TearDown();
    }
    std::vector<std::unique_ptr<TTestElement>> elements;
};

TEST_F(WinVCL, RegistersByControlNameInInitOrderAndFindsTheFirstOfTwinNames) {
    MakeForm();
    auto* unnamed = MakeElement("");
    unnamed->Init();
    auto* first = MakeElement("Twin");
    first->Init();
    auto* second = MakeElement("twin");
    second->Init();
    auto* attaching = MakeElement("Other");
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

TEST_F(WinVCL, AlignCodesMapToAlignmentsAndUnknownCodesChangeNothing) {
    MakeForm();
    const std::pair<std::uint8_t, TAlign> cases[] = {{0, alNone}, {1, alLeft},  {2, alTop},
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
    const Case cases[] = {
        {true, true, false, false, {10, 20, 110, 70}},
        {true, true, true, true, {10, 20, 210, 130}},
        {false, false, true, true, {110, 80, 210, 130}},
        {true, false, true, false, {10, 50, 210, 100}},  // no vertical anchor: keeps the middle
    };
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
        EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<LONG>{cases[i].after.left, cases[i].after.top, cases[i].after.right, cases[i].after.bottom}))
            << "case " << i;
    }
    platformtest::ResizeWindow(form->Form, 400, 300);  // and back
    RECT r = made[1]->Control->BoundsRect();
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{10, 20, 110, 70}));
}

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
    plain->Control->SetShowHint(true);
    plain->Init();
    EXPECT_TRUE(hinted->Control->ShowHint());
    EXPECT_TRUE(plain->Control->ShowHint());
    ShowForm();
    EXPECT_EQ(platformtest::ToolTipAt(hinted->panel, 5, 5), "Hello");
}

TEST_F(WinVCL, FontIsAppliedUnlessTheParentsIsTaken) {
    MakeForm();
    form->Form->Font.SetName("Parent Face");
    auto* own = MakeElement();
    own->Font = FontRec("Arial Black", 24, 1 | 2 | 4 | 8 | 0x30, 0x00FFFF, 204);
    own->Init();
    auto* inherited = MakeElement();
    inherited->ParentFont = true;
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

class WinVCLMessages : public WinVCL {
protected:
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
        Journal.clear();
        return e;
    }
};

TEST_F(WinVCLMessages, LeftPressAndReleaseFireFlagsThenNullAndOneClick) {
    auto* e = MakeWatched(false);
    platformtest::Click(e->panel, Button::Left, 5, 6);
    EXPECT_EQ(Journal, (std::vector<std::string>{"MouseDown 1", "MouseDown null", "MouseUp 0", "MouseUp null",
                                                 "Click null"}));
}

TEST_F(WinVCLMessages, MiddleButtonGivesOnlyTheNullFirings) {
    auto* e = MakeWatched(false);
    platformtest::Click(e->panel, Button::Middle, 5, 6);
    EXPECT_EQ(Journal, (std::vector<std::string>{"MouseDown null", "MouseUp null"}));
}

TEST_F(WinVCLMessages, DoubleClickFiresTheHookAndTheControlsMouseDown) {
    auto* e = MakeWatched(false);
    platformtest::DoubleClick(e->panel, Button::Left, 5, 6);
    ASSERT_GE(Journal.size(), 7u);
    EXPECT_EQ(Journal[5], "DblClick 1");
    EXPECT_EQ(Journal[6], "MouseDown null");
}

TEST_F(WinVCLMessages, WheelNotchTowardsTheUserIsMinus120WhateverIsHeld) {
    auto* e = MakeWatched(false);
    for (int hold : {0, platformtest::HoldShift, platformtest::HoldLeft | platformtest::HoldControl}) {
        Journal.clear();
        platformtest::Wheel(e->panel, -1, hold);
        EXPECT_EQ(Journal, (std::vector<std::string>{"Wheel -120"})) << hold;
    }
}

TEST_F(WinVCLMessages, MouseMoveSendsTheXCoordinateOnly) {
    auto* e = MakeWatched(false);
    platformtest::Move(e->panel, 17, 33);  // the first move also enters
    platformtest::Move(e->panel, 18, 40);
    EXPECT_EQ(Journal, (std::vector<std::string>{"Enter null", "MouseMove 17", "MouseMove 18"}));
}

TEST_F(WinVCLMessages, KeyPressOnAFocusedControlFiresEachKeyOutputTwice) {
    auto* e = MakeWatched(false);
    platformtest::Focus(e->panel);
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
    e->Control->SetWidth(120);
    platformtest::Repaint(e->panel);
    auto has = [](const char* entry) { return std::count(Journal.begin(), Journal.end(), entry); };
    EXPECT_EQ(has("SetFocus null"), 1);
    EXPECT_EQ(has("Enter null"), 1);
    EXPECT_EQ(has("Leave null"), 1);
    EXPECT_EQ(has("Resize null"), 1);
    EXPECT_GE(has("Paint null"), 1);
}

TEST_F(WinVCLMessages, KeepWindowProcLeavesOnlyTheControlsOwnEvents) {
    auto* e = MakeWatched(true);
    platformtest::Focus(e->panel);
    platformtest::Enter(e->panel, 3, 3);
    platformtest::Leave(e->panel);
    platformtest::Wheel(e->panel, 1);
    platformtest::DoubleClick(e->panel, Button::Left, 4, 4);
    e->Control->SetWidth(130);
    platformtest::Repaint(e->panel);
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
    EXPECT_EQ(s->Owner(), e->Control);
    EXPECT_EQ(s->Parent(), form->Form);
    EXPECT_EQ(s->ButtonCursor, 255);
    EXPECT_EQ(s->AlignControl, e->Control);
    EXPECT_EQ(s->Align(), alLeft);
    EXPECT_EQ(s->Width(), 8);
    EXPECT_EQ(s->Left(), 100);  // beside the control
    platformtest::Press(s, Button::Left, 3, 40);
    platformtest::Move(s, 33, 40, platformtest::HoldLeft);
    platformtest::Release(s, Button::Left, 33, 40);
    EXPECT_EQ(e->Control->Width(), 130);
    EXPECT_EQ(s->Left(), 130);
}

TEST_F(WinVCL, PlaceFollowsItsHostsOnlyWhenThereAreAny) {
    MakeForm();
    auto* tabs = new TTabControl(form->Form);
    tabs->SetParent(form->Form);
    tabs->Tabs.Add("one");
    auto* dock = new TPanel(form->Form);
    dock->SetParent(form->Form);
    TTabControl* tabHost = tabs;
    TWinControl* dockHost = dock;

    auto* none = MakeElement();
    none->TabHost = &tabHost;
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
    tabbed->TabIndex = 0;
    tabbed->TabAlign = 5;
    tabbed->Init();
    tabbed->Place();
    EXPECT_EQ(tabbed->Control->Parent(), tabs);
    EXPECT_EQ(tabs->Tabs.Objects(0), tabbed->Control);
    EXPECT_EQ(tabbed->Control->Align(), alClient);

    auto* docked = MakeElement();
    docked->DockHost = &dockHost;
    docked->DockHeight = 60;
    docked->DockAlign = 5;
    docked->Init();
    docked->Place();
    EXPECT_EQ(docked->Control->Parent(), dock);
    EXPECT_EQ(dock->Height(), 60);
    EXPECT_EQ(dock->Top(), 300);
}

}  // namespace
