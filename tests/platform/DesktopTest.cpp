// Windows on a desktop: screens and the sizes a window may take, topmost
// windows, activation by a click, tool tips of inactive windows, and what
// screen readers are told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Layer.h"
#include "platform/qt/TestSupport.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/User.h"

namespace {

// Forms of a test, freed with everything on them.
class Desktop : public testing::Test {
protected:
    // Runs even when an ASSERT has left the test body early, so the tests need no cleanup of their
    // own for forms made with Form().
    void TearDown() override {
        for (TForm* form : forms) delete form;
    }
    // Makes a form that is not shown yet and records it for TearDown. A test must not delete such
    // a form itself, or it would be deleted twice.
    TForm* Form(int left, int top, int width, int height, TFormBorderStyle style = bsSizeable) {
        auto* form = new TForm(nullptr);
        form->SetBorderStyle(style);
        form->SetBounds(left, top, width, height);
        forms.push_back(form);
        return form;
    }
    // Handles the pending events before returning, so that what a test then asks of the native
    // window reflects the showing.
    static void Show(TForm* form) {
        form->Show();
        platformtest::ProcessEvents();
    }
    // In order of creation; one test relies on the first entry being the form of its first case.
    std::vector<TForm*> forms;
};

MONITORINFO PrimaryScreen() {
    MONITORINFO info;
    RECT origin{0, 0, 1, 1};
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void. The one-pixel rectangle at the origin serves just to ask for the primary screen.
    EXPECT_TRUE(GetMonitorInfoA(MonitorFromRect(&origin, MONITOR_DEFAULTTOPRIMARY), &info));
    return info;
}

// ---- Screens and sizes -------------------------------------------------------------

TEST_F(Desktop, RectanglesOnNoScreenGiveNothingThePrimaryOrTheNearestScreenAsAsked) {
    MONITORINFO screen = PrimaryScreen();
    const RECT& all = screen.rcMonitor;
    ASSERT_GT(all.right - all.left, 0);
    EXPECT_EQ(screen.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_GE(screen.rcWork.left, all.left);
    EXPECT_LE(screen.rcWork.right, all.right);
    struct Case {
        const char* name;
        RECT rect;
        // Decides the answer under MONITOR_DEFAULTTONULL only; the two other flags must give a
        // screen for every rectangle. The far cases count on no further screen lying some 5000
        // pixels to the right or above.
        bool onAScreen;
    };
    const Case cases[] = {
        {"inside", {all.left + 10, all.top + 10, all.left + 50, all.top + 50}, true},
        {"across the left edge", {all.left - 40, all.top + 10, all.left + 10, all.top + 50}, true},
        {"an empty one inside", {all.left + 5, all.top + 5, all.left + 5, all.top + 5}, true},
        {"far right", {all.right + 5000, all.top, all.right + 5100, all.top + 20}, false},
        {"far above", {all.left, all.top - 5100, all.left + 100, all.top - 5000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HMONITOR found = MonitorFromRect(&c.rect, MONITOR_DEFAULTTONULL);
        EXPECT_EQ(found != 0, c.onAScreen);
        EXPECT_NE(MonitorFromRect(&c.rect, MONITOR_DEFAULTTONEAREST), 0u);
        EXPECT_NE(MonitorFromRect(&c.rect, MONITOR_DEFAULTTOPRIMARY), 0u);
    }
    MONITORINFO info;
    // Neither 0 nor 1000 is expected to name a screen. The last check shows that a structure whose
    // cbSize is 0 is refused.
    EXPECT_FALSE(GetMonitorInfoA(0, &info));
    EXPECT_FALSE(GetMonitorInfoA(1000, &info));
    info.cbSize = 0;
    EXPECT_FALSE(GetMonitorInfoA(1, &info));
}

TEST_F(Desktop, AFramedWindowIsNeverLargerThanTheScreensWithAFrame) {
    MONITORINFO screen = PrimaryScreen();
    // The limit has to exceed the screen, to leave room for the frame, but by less than 100 pixels
    // in width: on a screen 1920 wide it may be 1921 to 2019.
    const int maxWidth = GetSystemMetrics(SM_CXMAXTRACK), maxHeight = GetSystemMetrics(SM_CYMAXTRACK);
    EXPECT_GT(maxWidth, screen.rcMonitor.right - screen.rcMonitor.left);
    EXPECT_GT(maxHeight, screen.rcMonitor.bottom - screen.rcMonitor.top);
    EXPECT_LT(maxWidth, screen.rcMonitor.right - screen.rcMonitor.left + 100);
    struct Case {
        const char* name;
        TFormBorderStyle style;
        int width, height;
        // What is left of the asked size once the form is shown: the limit where the request
        // exceeds it, otherwise the request itself, so 300 by 200 stays as it is.
        int shownWidth, shownHeight;
    };
    const Case cases[] = {
        {"sizeable, huge", bsSizeable, 100000, 100000, maxWidth, maxHeight},
        {"fixed, huge", bsSingle, 100000, 100000, maxWidth, maxHeight},
        {"sizeable, one pixel more", bsSizeable, maxWidth + 1, 300, maxWidth, 300},
        {"sizeable, at the limit", bsSizeable, maxWidth, maxHeight, maxWidth, maxHeight},
        {"tool window, ordinary", bsSizeToolWin, 300, 200, 300, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm* form = Form(0, 0, c.width, c.height, c.style);
        Show(form);
        EXPECT_EQ(form->Width(), c.shownWidth);
        EXPECT_EQ(form->Height(), c.shownHeight);
        // The form's own properties and the native window are asked separately, since a limit
        // applied to one alone would leave them in disagreement.
        EXPECT_EQ(platformtest::WindowWidth(form), c.shownWidth);
        EXPECT_EQ(platformtest::WindowHeight(form), c.shownHeight);
    }
    // A user dragging the edge gets no further either.
    TForm* dragged = forms.front();
    // This is the sizeable form of the first case, already at the limit, so the resize tries to
    // push it beyond.
    platformtest::ResizeWindow(dragged, 100000, 100000);
    EXPECT_LE(platformtest::WindowWidth(dragged), maxWidth);
    EXPECT_LE(platformtest::WindowHeight(dragged), maxHeight);
}

// ---- Topmost, activation, tool tips -------------------------------------------------

TEST_F(Desktop, PinningAndReleasingKeepsTheNativeWindowAndItsPlace) {
    TForm* form = Form(40, 60, 300, 200);
    Show(form);
    // Taken once before the loop: a change of the topmost state that made the native window anew
    // would show as another id.
    const std::uint64_t id = platformtest::NativeWindowId(form);
    // Topmost is asked for twice in a row and then released once, so the state has to be a plain
    // switch and not a count of requests.
    for (HWND where : {HWND_TOPMOST, HWND_NOTOPMOST, HWND_TOPMOST, HWND_TOPMOST, HWND_NOTOPMOST}) {
        // The four zeros carry no position or size, because SWP_NOMOVE and SWP_NOSIZE make the
        // call ignore them. If they were applied, the window would leave 40, 60 and the check
        // below would fail.
        ASSERT_TRUE(SetWindowPos(form->Handle(), where, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
        platformtest::ProcessEvents();
        EXPECT_EQ(IsWindowTopmost(form->Handle()) != FALSE, where == HWND_TOPMOST);
        EXPECT_EQ(platformtest::WindowKeptOnTop(form), where == HWND_TOPMOST);
        EXPECT_EQ(platformtest::NativeWindowId(form), id);
        EXPECT_TRUE(platformtest::WindowVisible(form));
        EXPECT_EQ((std::vector<int>{platformtest::WindowLeft(form), platformtest::WindowTop(form), form->Left(),
                                    form->Top()}),
                  (std::vector<int>{40, 60, 40, 60}));
    }
}

TEST_F(Desktop, AClickOnAWindowThatIsNotActiveMakesItTheActiveOne) {
    TForm* first = Form(0, 0, 200, 150);
    TForm* second = Form(300, 0, 200, 150);
    Show(first);
    Show(second);  // showing activates
    ASSERT_TRUE(platformtest::WindowActive(second));
    // Starts with the second window active. The steps are a change, a click on the window that is
    // already active, and a change in each direction.
    for (TForm* clicked : {first, first, second, first}) {
        platformtest::UserClick(clicked, 50, 50);
        EXPECT_TRUE(platformtest::WindowActive(clicked));
        EXPECT_FALSE(platformtest::WindowActive(clicked == first ? second : first));
    }
    // A click sent as a message activates nothing, as on Windows.
    platformtest::Click(second, platformtest::Button::Left, 50, 50);
    EXPECT_TRUE(platformtest::WindowActive(first));
}

TEST_F(Desktop, ToolTipsShowOverAWindowThatIsNotActive) {
    TForm* tools = Form(0, 0, 200, 100);
    auto* bar = new TToolBar(tools);
    bar->SetParent(tools);
    // Hints are switched on at the bar alone, while the text belongs to the button; the tip is
    // expected all the same.
    bar->SetShowHint(true);
    auto* button = new TToolButton(tools);
    button->SetParent(bar);
    button->SetCaption(" P ");
    button->SetHint("Popup window");
    Show(tools);
    TForm* other = Form(300, 0, 200, 100);
    Show(other);
    // Showing the other form took the activation away. Without this the tip would be tested on an
    // active window and prove nothing.
    ASSERT_FALSE(platformtest::WindowActive(tools));
    EXPECT_EQ(platformtest::RestingToolTip(button), "Popup window");
}

// ---- Screen readers ---------------------------------------------------------------

// Painted by its parent, with no window of its own.
class TMark : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

TEST_F(Desktop, WindowsAreFramesAndGraphicControlsAreNamedChildrenOfTheirWindow) {
    TForm* form = Form(0, 0, 300, 200);
    form->SetCaption("Marks");
    struct Case {
        const char* name;
        const char* text;
        const char* hint;
    };
    // The rows show which source wins as the accessible name: the hint if there is one, else the
    // text, else the component's name. Mark3 has all three and is announced by its hint.
    const Case cases[] = {{"Mark1", "", ""}, {"Mark2", "Shown", ""}, {"Mark3", "Shown", "What it is"}};
    for (const Case& c : cases) {
        auto* mark = new TMark(form);
        mark->SetParent(form);
        mark->SetName(c.name);
        mark->SetText(c.text);
        mark->SetHint(c.hint);
        mark->SetBounds(10, 10, 50, 50);
    }
    // A control with a window of its own: it gets its own role, is absent from the form's list of
    // graphics, and has an empty list itself.
    auto* inner = new TWinControl(form);
    inner->SetParent(form);
    inner->SetBounds(100, 10, 50, 50);
    Show(form);

    EXPECT_EQ(platformtest::AccessibleRole(form), "frame");
    EXPECT_EQ(platformtest::AccessibleName(form), "Marks");
    EXPECT_EQ(platformtest::AccessibleRole(inner), "client");
    EXPECT_EQ(platformtest::AccessibleGraphics(form),
              (std::vector<std::string>{"graphic Mark1", "graphic Shown", "graphic What it is"}));
    EXPECT_EQ(platformtest::AccessibleGraphics(inner), std::vector<std::string>{});
    // One that leaves its window leaves its children.
    delete form->Controls(0);
    EXPECT_EQ(platformtest::AccessibleGraphics(form),
              (std::vector<std::string>{"graphic Shown", "graphic What it is"}));
}

TEST_F(Desktop, AListIsNamedByItsTextAndEachChangedCellIsAnnounced) {
    TForm* form = Form(0, 0, 300, 200);
    auto* list = new TListView(form);
    list->SetParent(form);
    list->SetAlign(alClient);
    for (const char* caption : {"Name", "Value"}) list->Columns.Add()->SetCaption(caption);
    list->SetViewStyle(vsReport);
    list->SetText("Points");
    for (const char* name : {"one", "two"}) {
        TListItem* item = list->Items.Add();
        item->SetCaption(name);
        // Creates the second column's cell at index 0, which SetStrings replaces below.
        item->SubItems.Add("");
    }
    Show(form);
    EXPECT_EQ(platformtest::AccessibleRole(list), "list");
    EXPECT_EQ(platformtest::AccessibleName(list), "Points");

    // Only what happens inside the callback is recorded, so filling the list beforehand adds no
    // events. The second row is changed first, and the events must come in the order of the
    // changes, not of the rows. A subitem and a caption are both reported as a cell with its new
    // text.
    std::vector<std::string> events = platformtest::AccessibilityEventsDuring([&] {
        list->Items.Item(1)->SubItems.SetStrings(0, "5");
        list->Items.Item(0)->SetCaption("first");
    });
    EXPECT_EQ(events, (std::vector<std::string>{"name-changed cell 5", "name-changed cell first"}));
}

}  // namespace
