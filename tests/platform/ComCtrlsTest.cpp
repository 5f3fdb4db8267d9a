/*
 * Exercises string lists, cool bars, tab containers, tool bars, list views, the clipboard and form
 * sizes against the running platform layer. The control fixtures build on one form of 400 by 300,
 * create their controls with it as owner and leave the freeing to it. A test arranges its
 * controls, usually shows the form, and then compares the control's own properties with what the
 * native window reports or paints. Several tests change things before the first show as well,
 * because state set without a window has to appear once there is one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/TestSupport.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/User.h"
#include "tests/platform/PixelScan.h"

namespace {

// A shown form to put controls on; freed with everything on it.
class OnAForm : public testing::Test {
protected:
    // Derived fixtures call this first, since their controls need the form as owner and parent.
    // The expected rectangles count on its client area being the full 400 by 300.
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(10, 10, 400, 300);
    }
    void TearDown() override { delete form; }
    // The events that showing queues are handled before this returns, so a test reads the state
    // after them.
    void Show() {
        form->Show();
        platformtest::ProcessEvents();
    }
    TForm* form = nullptr;
};

// ---- Cool bars ---------------------------------------------------------------------

std::vector<LONG> Corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
// As vectors, rectangles compare with one EXPECT_EQ, and a mismatch prints all four corners.
std::vector<LONG> Bounds(const TControl* c) { return Corners(c->BoundsRect()); }

// A cool bar along the top of the form that sizes itself, with bands of
// 60 by 20 panels: 25 thick (their MinHeight), 70 long (a gripper of 10).
class CoolBar : public OnAForm {
protected:
    void SetUp() override {
        OnAForm::SetUp();
        NewBar();
    }
    // Frees the bar before, with the controls in its bands.
    void NewBar() {
        // On the first call the pointer is still null and the delete does nothing; later calls
        // give each case of a table an empty bar.
        delete bar;
        bar = new TCoolBar(form);
        bar->SetParent(form);
        bar->SetAlign(alTop);
        bar->AutoSize = true;
    }
    // The panel gets its size before SetControl, because the band takes its measures from the
    // control as it comes in: 60 wide plus the gripper of 10 makes a band 70 long. It gets no
    // parent here; SetControl has to put it on the bar.
    TCoolBand* Band(bool newRow, int width = 60, int height = 20) {
        auto* panel = new TPanel(form);
        panel->SetBounds(0, 0, width, height);
        TCoolBand* band = bar->Bands.Add();
        band->Break = newRow;
        band->SetControl(panel);
        return band;
    }
    TCoolBar* bar = nullptr;
};

// With the breaks {true, false, false} the bands share one row: 0 to 70, 70 to 140, and the last
// runs from 140 to the bar's end at 400. The bar's height is the number of rows times 25.
TEST_F(CoolBar, ABreakStartsARowAndTheLastBandOfARowStretches) {
    struct Case {
        std::vector<bool> breaks;
        std::vector<std::vector<LONG>> bands;
        int height;
    };
    const Case cases[] = {
        {{true, true, true}, {{0, 0, 400, 25}, {0, 25, 400, 50}, {0, 50, 400, 75}}, 75},
        {{true, false, false}, {{0, 0, 70, 25}, {70, 0, 140, 25}, {140, 0, 400, 25}}, 25},
        {{true, true, false}, {{0, 0, 400, 25}, {0, 25, 70, 50}, {70, 25, 400, 50}}, 50},
        // The first band starts the first row with a break or without.
        {{false, false, true}, {{0, 0, 70, 25}, {70, 0, 400, 25}, {0, 25, 400, 50}}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.breaks[0] << c.breaks[1] << c.breaks[2]);
        NewBar();
        bar->Bands.BeginUpdate();
        std::vector<TCoolBand*> bands;
        for (bool b : c.breaks) bands.push_back(Band(b));
        bar->Bands.EndUpdate();
        Show();
        for (std::size_t i = 0; i < bands.size(); ++i) {
            std::vector<LONG> r = c.bands[i];
            EXPECT_EQ(Corners(bands[i]->BandRect()), r) << "band " << i;
            // The control after the gripper, as thick as its band.
            EXPECT_EQ(Bounds(bands[i]->Control()), (std::vector<LONG>{r[0] + 10, r[1], r[2], r[3]})) << "band " << i;
        }
        EXPECT_EQ(bar->Height(), c.height);
    }
}

// One panel has no anchors and the other all four. Either would move or stretch wrongly on a
// resize if the usual anchor rules applied to it on top of the band layout.
TEST_F(CoolBar, BandControlsKeepTheirPlaceWhateverTheirAnchors) {
    TCoolBand* loose = Band(true);
    TCoolBand* anchored = Band(true);
    loose->Control()->SetAnchors(0);
    anchored->Control()->SetAnchors(akLeft | akTop | akRight | akBottom);
    Show();
    // Wider, narrower, then back to the width at the start, so that an error adding up from one
    // resize to the next shows as well.
    for (int width : {500, 360, 400}) {
        platformtest::ResizeWindow(form, width, 350);
        EXPECT_EQ(Bounds(loose->Control()), (std::vector<LONG>{10, 0, width, 25})) << width;
        EXPECT_EQ(Bounds(anchored->Control()), (std::vector<LONG>{10, 25, width, 50})) << width;
        EXPECT_EQ(bar->Height(), 50);
    }
}

// Without a fixed size the last band takes the rest of the row. When a row is too long, bands
// shrink starting from the last, and fixed ones are passed over.
TEST_F(CoolBar, BandsKeepAFixedSizeAndGiveWayFromTheEndDownToTheirMinimum) {
    struct Case {
        std::vector<int> widths;
        std::vector<bool> fixed;
        std::vector<std::vector<LONG>> spans;  // along the bar
    };
    // Three bands of 200 are 200 too long for the bar. The last shrinks from 200 to its minimum of
    // 60 and gives 140, and the second gives the other 60 and ends at 140 long. With the last one
    // fixed, the second gives the 140 and the first the 60. In the last case the fixed band's
    // minimum is 52, a header of 2 plus 50, hence 60 to 112.
    const Case cases[] = {
        // A fixed band at the end does not stretch.
        {{150, 100}, {false, true}, {{0, 150}, {150, 250}}},
        {{150, 100}, {false, false}, {{0, 150}, {150, 400}}},
        // Too long for 400: the last gives way first, down to 10 + 50.
        {{200, 200, 200}, {false, false, false}, {{0, 200}, {200, 340}, {340, 400}}},
        {{200, 200, 200}, {false, false, true}, {{0, 140}, {140, 200}, {200, 400}}},
        // Never shorter than the header and the minimum, whatever the width.
        {{5, 20}, {false, true}, {{0, 60}, {60, 112}}},
    };
    for (const Case& c : cases) {
        NewBar();
        std::vector<TCoolBand*> bands;
        bar->Bands.BeginUpdate();
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            TCoolBand* band = Band(i == 0);
            band->Width = c.widths[i];
            band->FixedSize = c.fixed[i];
            band->MinWidth = 50;
            bands.push_back(band);
        }
        // The rectangles are read right after this without a Show or LayoutBands, so the end of
        // the batch has to leave the bands laid out with the widths and limits set above.
        bar->Bands.EndUpdate();
        for (std::size_t i = 0; i < bands.size(); ++i) {
            RECT r = bands[i]->BandRect();
            EXPECT_EQ((std::vector<LONG>{r.left, r.right}), c.spans[i]) << "case " << (&c - cases) << " band " << i;
            // A fixed band has no gripper.
            EXPECT_EQ(bands[i]->Control()->Left(), r.left + (c.fixed[i] ? 2 : 10));
        }
    }
}

TEST_F(CoolBar, ABandsTextIsDrawnAtItsStartBeforeItsControl) {
    bar->Font.SetColor(clRed);
    TCoolBand* plain = Band(true);
    TCoolBand* named = Band(false);
    named->Text = "Files";
    // The text makes the header longer, so the bands are laid out again before anything is
    // measured.
    bar->LayoutBands();
    Show();
    int header = bar->HeaderLength(named);
    EXPECT_GT(header, 10 + 4 + 10);
    RECT r = named->BandRect();
    EXPECT_EQ(named->Control()->Left(), r.left + header);
    EXPECT_EQ(plain->BandRect().right, r.left);
    // Finds the box around the red text in a strip of the bar. Pixels of the plain face colour are
    // left out, and blends towards red count because smoothed glyph edges are not pure red. The x
    // passed to PixelOf is shifted by fromX, so the box is relative to the start of the strip and
    // not to the bar.
    auto ink = [&](int fromX, int toX) {
        return pixelscan::BoxOf([&](int x, int y) { return platformtest::PixelOf(bar, x + fromX, y); }, toX - fromX, 25,
                                [](COLORREF c) {
                                    return c != ColorToRGB(clBtnFace) &&
                                           pixelscan::IsBlend(c, ColorToRGB(clBtnFace), 0x0000FF);
                                });
    };
    pixelscan::Box text = ink(static_cast<int>(r.left), static_cast<int>(r.left) + header);
    ASSERT_FALSE(text.Empty());
    EXPECT_GE(text.left, 10);  // after the gripper
    EXPECT_LE(text.right, header);
    EXPECT_TRUE(ink(0, 70).Empty());  // the band without a text has none
}

TEST_F(CoolBar, AHiddenBandHidesItsControlAndShowsItAgain) {
    TCoolBand* first = Band(true);
    TCoolBand* second = Band(true);
    Show();
    // The layout that follows drops the whole row: the bar shrinks from two rows of 25 to one, and
    // grows back when the band shows again.
    second->Visible = false;
    bar->LayoutBands();
    EXPECT_FALSE(second->Control()->Visible());
    EXPECT_FALSE(platformtest::WindowVisible(second->Control()));
    EXPECT_EQ(bar->Height(), 25);
    second->Visible = true;
    bar->LayoutBands();
    EXPECT_TRUE(platformtest::WindowVisible(second->Control()));
    EXPECT_EQ(bar->Height(), 50);
    // A control hidden by the program stays hidden when its band shows again.
    first->Control()->SetVisible(false);
    // Hiding and showing the band must bring back only what the band itself hid. If a layout
    // simply made the control visible along with its band, the program's own SetVisible(false)
    // would be lost here.
    first->Visible = false;
    bar->LayoutBands();
    first->Visible = true;
    bar->LayoutBands();
    EXPECT_FALSE(first->Control()->Visible());
}

// The panels are 20 wide and 60 high, so that thickness and length swap their roles when the bar
// turns.
TEST_F(CoolBar, AVerticalBarRunsItsRowsAcrossAndHidesHorizontalOnlyBands) {
    bar->SetAlign(alLeft);
    bar->SetVertical(true);
    TCoolBand* first = Band(true, 20, 60);
    TCoolBand* only = Band(true, 20, 60);
    only->HorizontalOnly = true;
    TCoolBand* last = Band(true, 20, 60);
    Show();
    // In a vertical bar a row is a column: 25 thick, since the panel's 20 is below the minimum,
    // and stretched over the form's height of 300. The gripper now takes the first 10 of the
    // height, not of the width.
    EXPECT_EQ(Corners(first->BandRect()), (std::vector<LONG>{0, 0, 25, 300}));
    EXPECT_EQ(Bounds(first->Control()), (std::vector<LONG>{0, 10, 25, 300}));
    // A band left out of the layout reports an empty rectangle and takes no room, so the last band
    // follows at 25 as if it were the second.
    EXPECT_EQ(Corners(only->BandRect()), (std::vector<LONG>{0, 0, 0, 0}));
    EXPECT_FALSE(only->Control()->Visible());
    EXPECT_EQ(Corners(last->BandRect()), (std::vector<LONG>{25, 0, 50, 300}));
    EXPECT_EQ(bar->Width(), 50);
    bar->SetVertical(false);
    bar->SetAlign(alTop);
    // Turning the bar back has to show the control again without an explicit LayoutBands. All rows
    // are now 60 thick, because the panels' height exceeds the minimum of 25; the first takes 0 to
    // 60 and this one 60 to 120.
    EXPECT_TRUE(only->Control()->Visible());
    // Across the bar now: as thick as the controls were high when they came.
    EXPECT_EQ(Corners(only->BandRect()), (std::vector<LONG>{0, 60, 400, 120}));
    EXPECT_EQ(Bounds(only->Control()), (std::vector<LONG>{10, 60, 400, 120}));
}

// A band points at a control it does not own alone, so the pointer has to go when the control is
// freed, changes its parent or enters another band. A pointer left behind would be used by the
// next layout.
TEST_F(CoolBar, ABandLetsGoOfAControlThatIsFreedOrTakenAwayOrPutIntoAnotherBand) {
    TCoolBand* freed = Band(true);
    TCoolBand* moved = Band(true);
    TCoolBand* kept = Band(true);
    Show();
    delete freed->Control();
    EXPECT_EQ(freed->Control(), nullptr);
    moved->Control()->SetParent(form);
    EXPECT_EQ(moved->Control(), nullptr);
    // Layouts after it reach only living controls.
    TCoolBand* again = Band(true);
    bar->LayoutBands();
    // The two bands that lost their controls still take a row of 25 each, which is why the kept
    // control stays in the third row at 50.
    EXPECT_EQ(Bounds(kept->Control()), (std::vector<LONG>{10, 50, 400, 75}));
    // A control belongs to one band at a time: taking it over empties the old band and moves the
    // control to the fourth row at once, with no LayoutBands in between.
    again->SetControl(kept->Control());
    EXPECT_EQ(kept->Control(), nullptr);
    EXPECT_EQ(Bounds(again->Control()), (std::vector<LONG>{10, 75, 400, 100}));
}

// ---- Tab controls ------------------------------------------------------------------

TEST(StringList, OnChangeHearsOfEachChangeOrOfABatchOnceAtTheOutermostEnd) {
    // The counter is declared before the list and so destroyed after it, since OnChange holds a
    // pointer to it.
    struct TCounter {
        void Changed(TObject*) { ++count; }
        int count = 0;
    } counter;
    TStringList list;
    list.OnChange = MethodOf<&TCounter::Changed>(&counter);
    list.Add("a");
    list.SetObject(0, &list);
    EXPECT_EQ(counter.count, 2);
    list.BeginUpdate();
    // Batches nest. The inner EndUpdate only lowers the depth, and the outer one reports Add and
    // Delete together as the third change. The empty batch after it adds nothing, so Clear is the
    // fourth.
    list.BeginUpdate();
    list.Add("b");
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(counter.count, 2);
    list.EndUpdate();
    EXPECT_EQ(counter.count, 3);
    list.BeginUpdate();
    list.EndUpdate();  // nothing changed
    list.Clear();
    EXPECT_EQ(counter.count, 4);
}

TEST(StringList, AnIndexOutsideTheListReadsAsEmptyAndChangesNothing) {
    struct TCounter {
        void Changed(TObject*) { ++count; }
        int count = 0;
    } counter;
    TStringList list;
    TStringList other;
    list.AddObject("only", &other);
    // Set only after the entry was added, so the counter starts at 0 and any call from the loop
    // shows.
    list.OnChange = MethodOf<&TCounter::Changed>(&counter);
    // 1 is the first index past the single entry. The extreme values would catch a range check
    // that overflows by doing arithmetic on the index.
    for (int index : {-1, 1, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(list.Strings(index).IsEmpty());
        EXPECT_EQ(list.Objects(index), nullptr);
        list.SetObject(index, &list);
        list.Delete(index);
    }
    EXPECT_EQ(counter.count, 0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Strings(0), "only");
    EXPECT_EQ(list.Objects(0), &other);
}

// The first object is stored at 0 and 2, and the lower index wins. Each entry here has an object,
// so the search for null finds nothing and gives -1 just like an unknown object.
TEST(StringList, IndexOfObjectFindsTheFirstEntryWithTheObject) {
    TStringList list, a, b;
    list.AddObject("x", &a);
    list.AddObject("y", &b);
    list.AddObject("z", &a);
    EXPECT_EQ(list.IndexOfObject(&a), 0);
    EXPECT_EQ(list.IndexOfObject(&b), 1);
    EXPECT_EQ(list.IndexOfObject(&list), -1);
    EXPECT_EQ(list.IndexOfObject(nullptr), -1);
}

// A tab container filling the form with the tabs "First" and "Second tab".
class TabControl : public OnAForm {
protected:
    void SetUp() override {
        OnAForm::SetUp();
        tabs = new TTabControl(form);
        tabs->SetParent(form);
        tabs->SetAlign(alClient);
        tabs->Tabs.Add("First");
        tabs->Tabs.Add("Second tab");
    }
    // The tag says which tab a child belongs to, counted from 0. It is set before SetParent, so
    // the container can already read it when the panel arrives.
    TPanel* OnTab(std::intptr_t tag) {
        auto* panel = new TPanel(form);
        panel->Tag = tag;
        panel->SetParent(tabs);
        return panel;
    }
    TTabControl* tabs = nullptr;
};

// The selected tab is raised by 2 above its neighbour, which explains the tops of 0 and 2 and the
// overlap of up to 2 between them. An index past the last tab gives an empty rectangle.
TEST_F(TabControl, TheStripShowsEachCaptionInItsTabAndTheSelectedOneStandsOut) {
    tabs->Font.SetColor(clRed);
    Show();
    RECT first = tabs->TabRect(0), second = tabs->TabRect(1);
    EXPECT_EQ(tabs->TabIndex(), 0);
    EXPECT_EQ(first.top, 0);  // raised
    EXPECT_EQ(second.top, 2);
    EXPECT_LE(first.right, second.left + 2);  // the selected tab overlaps its neighbour by its raise
    EXPECT_GT(second.right - second.left, first.right - first.left);
    EXPECT_EQ(tabs->DisplayRect().top, second.bottom);
    EXPECT_EQ(Corners(tabs->TabRect(2)), (std::vector<LONG>{0, 0, 0, 0}));
    // Counts the pixels of red caption text inside a rectangle of the tab control. PixelOf takes
    // the control's coordinates, hence the shift by the rectangle's corner.
    auto inkIn = [&](const RECT& r) {
        return pixelscan::CountOf([&](int x, int y) { return platformtest::PixelOf(tabs, x + r.left, y + r.top); },
                                  static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top),
                                  [](COLORREF c) {
                                      return c != ColorToRGB(clBtnFace) &&
                                             pixelscan::IsBlend(c, ColorToRGB(clBtnFace), 0x0000FF);
                                  });
    };
    EXPECT_GT(inkIn(first), 10);
    EXPECT_GT(inkIn(second), inkIn(first));  // the longer caption
    RECT below = tabs->DisplayRect();
    below.bottom = below.top + 20;  // no caption below the strip
    EXPECT_EQ(inkIn(below), 0);
    // The edges: light along the top of each tab, the selected one highest.
    EXPECT_EQ(platformtest::PixelOf(tabs, first.left + 5, 0), 0xFFFFFFu);
    // The edge of the unselected tab lies 2 lower, so the same column still has the face colour at
    // 0.
    EXPECT_EQ(platformtest::PixelOf(tabs, second.left + 5, 2), 0xFFFFFFu);
    EXPECT_EQ(platformtest::PixelOf(tabs, second.left + 5, 0), ColorToRGB(clBtnFace));
}

TEST_F(TabControl, OnlyTheSelectedTabsControlsShowAndAClickSelectsATab) {
    struct TChanges {
        void Changed(TObject*) { ++count; }
        int count = 0;
    } changes;
    tabs->OnChange = MethodOf<&TChanges::Changed>(&changes);
    TPanel* first = OnTab(0);
    TPanel* second = OnTab(1);
    TPanel* always = OnTab(5);  // names no tab
    Show();
    // Asks the windows themselves what is visible, in the order first, second, always.
    auto shown = [&] {
        return std::vector<bool>{platformtest::WindowVisible(first), platformtest::WindowVisible(second),
                                 platformtest::WindowVisible(always)};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true}));
    // A selection made by the program switches the children like a click does but leaves OnChange
    // alone. A handler that itself sets TabIndex is therefore not called again by that.
    tabs->SetTabIndex(1);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(changes.count, 0);  // only the user's choice is a change
    RECT r = tabs->TabRect(0);
    platformtest::Click(tabs, platformtest::Button::Left, static_cast<int>(r.left + r.right) / 2,
                        static_cast<int>(r.top + r.bottom) / 2);
    EXPECT_EQ(tabs->TabIndex(), 0);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true}));
    // A click changes something only when it hits a tab other than the selected one; the count and
    // the selection stay as they were after the first click.
    platformtest::Click(tabs, platformtest::Button::Left, static_cast<int>(r.left) + 3, 5);  // the selected tab again
    platformtest::Click(tabs, platformtest::Button::Left, 380, 5);                           // the strip past the tabs
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(tabs->TabIndex(), 0);
}

// The valid range runs from -1, no selection, to the last tab. The fixture's two tabs make 0 and 1
// the real ones.
TEST_F(TabControl, TheSelectionStaysOnATabThatExists) {
    TPanel* second = OnTab(1);
    tabs->SetTabIndex(1);
    // 2 is just past the last tab and -2 just below the value for no selection. Such an index is
    // ignored, not clamped, so the selection stays on 1.
    for (int index : {2, -2, 1000}) {
        tabs->SetTabIndex(index);
        EXPECT_EQ(tabs->TabIndex(), 1) << index;
    }
    // The selected tab is removed, and the selection falls back to the one before it. After Clear
    // there is none left to select, and the first tab added to the empty container is selected by
    // itself.
    tabs->Tabs.Delete(1);
    EXPECT_EQ(tabs->TabIndex(), 0);
    tabs->SetTabIndex(-1);
    EXPECT_EQ(tabs->TabIndex(), -1);
    tabs->Tabs.Clear();
    EXPECT_EQ(tabs->TabIndex(), -1);
    tabs->Tabs.Add("Back");
    EXPECT_EQ(tabs->TabIndex(), 0);
    tabs->Tabs.Add("Again");
    // The panel kept its tag of 1 while that tab was gone. It belongs to the new second tab and
    // stays hidden until that one is selected.
    EXPECT_TRUE(second->Visible() == false);
    tabs->SetTabIndex(1);
    EXPECT_TRUE(second->Visible());
}

// An aligned child gets the display area less a frame of 2 on each side: 400 by 300 leaves right
// and bottom edges at 398 and 298. A resize moves only these two, because the height of the strip
// does not depend on the form's size.
TEST_F(TabControl, ChildrenShareTheInsideOfTheFrameUnderTheTabs) {
    TPanel* filling = OnTab(0);
    filling->SetAlign(alClient);
    Show();
    RECT frame = tabs->DisplayRect();
    EXPECT_EQ(Corners(frame), (std::vector<LONG>{0, frame.top, 400, 300}));
    EXPECT_EQ(Bounds(filling), (std::vector<LONG>{2, frame.top + 2, 398, 298}));
    platformtest::ResizeWindow(form, 300, 200);
    EXPECT_EQ(Bounds(filling), (std::vector<LONG>{2, frame.top + 2, 298, 198}));
}

// The objects of the tabs are plain pointers to controls. They have to be cleared when a control
// is freed or leaves the container, while the tabs themselves remain, so the count is still 2.
TEST_F(TabControl, ATabLetsGoOfAControlThatIsFreedOrTakenAway) {
    TPanel* freed = OnTab(0);
    TPanel* moved = OnTab(1);
    tabs->Tabs.SetObject(0, freed);
    tabs->Tabs.SetObject(1, moved);
    delete freed;
    EXPECT_EQ(tabs->Tabs.Objects(0), nullptr);
    moved->SetParent(form);
    EXPECT_EQ(tabs->Tabs.Objects(1), nullptr);
    EXPECT_EQ(tabs->Tabs.Count(), 2);
}

// ---- Tool bars --------------------------------------------------------------------

class ToolBar : public OnAForm {
protected:
    void SetUp() override {
        OnAForm::SetUp();
        bar = new TToolBar(form);
        bar->SetParent(form);
        bar->SetShowCaptions(true);
        bar->SetButtonWidth(30);
        bar->SetButtonHeight(22);
    }
    // The parent comes first because the bar sorts a button by the Left it is given while on the
    // bar. The default of -1 means that no Left is set and the button keeps the place it got on
    // arrival.
    TToolButton* Button(const char* caption, int left = -1) {
        auto* button = new TToolButton(form);
        button->SetParent(bar);
        if (left >= 0) button->SetLeft(left);
        button->SetTop(2);  // after the bar has placed it elsewhere
        button->SetCaption(caption);
        return button;
    }
    TToolBar* bar = nullptr;
};

struct TClickCounter {
    void Clicked(TObject* sender) { senders.push_back(sender); }
    std::vector<TObject*> senders;
};

// Left only decides the order. The visible buttons asked for 0, 23 and 46 but are 30 wide, so they
// end up side by side at 0, 30 and 60, with the last at 90. The hidden one at 10 takes no room
// between them.
TEST_F(ToolBar, SitsAtTheTopAndPlacesButtonsInTheOrderOfTheLeftTheyWereGiven) {
    // Closer together than the buttons are wide, as designed at another width.
    TToolButton* b = Button("b", 23);
    TToolButton* a = Button("a", 0);
    TToolButton* hidden = Button("h", 10);
    TToolButton* c = Button("c", 46);
    hidden->SetVisible(false);
    TToolButton* last = Button("last");  // no Left: after the others
    Show();
    EXPECT_EQ(bar->Align(), alTop);
    EXPECT_EQ(bar->Width(), form->ClientRect().right);
    const std::pair<TToolButton*, int> order[] = {{a, 0}, {b, 30}, {c, 60}, {last, 90}};
    for (auto [button, left] : order) {
        platformtest::Box box = platformtest::ToolButtonBox(button);
        EXPECT_EQ(box.left, left) << button->Caption();
        EXPECT_EQ(box.width, 30) << button->Caption();
        // The control's own Left is rewritten to the real place: the button that asked for 23 now
        // says 30.
        EXPECT_EQ(button->Left(), left);
    }
    EXPECT_EQ(platformtest::ToolButtonBox(hidden).width, 0);
}

TEST_F(ToolBar, ButtonsThatSizeThemselvesFitTheirCaption) {
    TToolButton* fixed = Button("SP", 0);
    TToolButton* shortOne = Button("SP", 10);
    TToolButton* longOne = Button("Save position", 20);
    shortOne->SetAutoSize(true);
    longOne->SetAutoSize(true);
    Show();
    int shortWidth = platformtest::ToolButtonBox(shortOne).width;
    int longWidth = platformtest::ToolButtonBox(longOne).width;
    EXPECT_EQ(platformtest::ToolButtonBox(fixed).width, 30);
    EXPECT_GT(shortWidth, 0);
    EXPECT_GT(longWidth, shortWidth);
    // The button in front of it are the fixed one of 30 and the short one, so the long one starts
    // where those two end.
    EXPECT_EQ(platformtest::ToolButtonBox(longOne).left, 30 + shortWidth);
    // A longer caption widens it again.
    shortOne->SetCaption("Save position");
    EXPECT_EQ(platformtest::ToolButtonBox(shortOne).width, longWidth);
}

// The button starts at 2, so a bar of 25 leaves it 23 of the 40 asked for. The 40 is not
// forgotten: once the bar sizes itself it grows to 2 + 40 = 42 and the button gets its full
// height.
TEST_F(ToolBar, ButtonsFitIntoABarThatDoesNotSizeItself) {
    bar->SetHeight(25);
    bar->SetButtonHeight(40);
    TToolButton* button = Button("x", 0);
    button->SetTop(2);
    Show();
    EXPECT_EQ(platformtest::ToolButtonBox(button).height, 23);
    bar->SetAutoSize(true);
    EXPECT_EQ(bar->Height(), 42);
    EXPECT_EQ(platformtest::ToolButtonBox(button).height, 40);
}

TEST_F(ToolBar, AClickReachesOnClickThroughTheBarsWindowProcedureOnlyWhileEnabled) {
    // Stands in for the bar's window procedure, counts the commands and hands every message on. A
    // hook that did not call WndProc would keep the click from reaching OnClick.
    struct TWatch {
        void Proc(TMessage& message) {
            if (message.Msg == WM_COMMAND) ++commands;
            bar->WndProc(message);
        }
        TToolBar* bar;
        int commands = 0;
    } watch{bar};
    bar->WindowProc = MethodOf<&TWatch::Proc>(&watch);
    TToolButton* button = Button("go", 0);
    TClickCounter counter;
    button->OnClick = MethodOf<&TClickCounter::Clicked>(&counter);
    Show();
    // Of the three clicks the middle one falls on a disabled button and sends no command at all,
    // so both counts end at 2.
    for (bool enabled : {true, false, true}) {
        button->SetEnabled(enabled);
        EXPECT_EQ(platformtest::ToolButtonEnabled(button), enabled);
        platformtest::ClickToolButton(button);
    }
    EXPECT_EQ(counter.senders, (std::vector<TObject*>{button, button}));
    EXPECT_EQ(watch.commands, 2);
}

// Either ShowHint is enough: the tool tip is missing only where both the bar's and the button's
// are false. The captions switch is independent of it and empties only the text.
TEST_F(ToolBar, CaptionsAndHintsShowAsTheBarAndTheButtonSay) {
    struct Case {
        bool showCaptions, barShowHint, buttonShowHint;
        const char* text;
        const char* toolTip;
    };
    const Case cases[] = {
        {true, true, false, " P ", "Popup window"},
        {true, false, false, " P ", ""},
        {true, false, true, " P ", "Popup window"},
        {false, true, false, "", "Popup window"},
    };
    TToolButton* button = Button(" P ", 0);
    button->SetHint("Popup window");
    Show();
    // One shown button goes through all cases, so each setting also has to undo what the case
    // before it left.
    for (const Case& c : cases) {
        bar->SetShowCaptions(c.showCaptions);
        bar->SetShowHint(c.barShowHint);
        button->SetShowHint(c.buttonShowHint);
        SCOPED_TRACE(testing::Message() << c.showCaptions << c.barShowHint << c.buttonShowHint);
        EXPECT_EQ(platformtest::ToolButtonText(button), c.text);
        // The hint it shows says what the button does; without one, the caption names it.
        EXPECT_EQ(platformtest::AccessibleName(button), *c.toolTip ? c.toolTip : " P ");
        EXPECT_EQ(platformtest::ToolButtonToolTip(button), c.toolTip);
    }
}

// A native button exists only while the bar has a window and the button is on the bar. Until then
// the settings are held by the button object, and they have to be passed on when the window is
// made.
TEST_F(ToolBar, ButtonsMadeBeforeTheWindowAppearWithItAndLeaveWithTheirButton) {
    TToolButton* kept = Button("kept", 0);
    TToolButton* gone = Button("gone", 10);
    EXPECT_EQ(kept->NativeButton(), nullptr);
    Show();
    EXPECT_EQ(platformtest::ToolButtonText(kept), "kept");
    EXPECT_EQ(platformtest::ToolButtonText(gone), "gone");
    delete gone;
    EXPECT_EQ(platformtest::ToolButtonBox(kept).left, 0);
    // Taking the button off the bar drops its native part only; the object is still owned by the
    // form and is freed with it.
    kept->SetParent(nullptr);
    EXPECT_EQ(kept->NativeButton(), nullptr);
}

// ---- List views --------------------------------------------------------------------

class ListView : public OnAForm {
protected:
    void SetUp() override {
        OnAForm::SetUp();
        list = new TListView(form);
        list->SetParent(form);
        list->SetAlign(alClient);
        list->SetViewStyle(vsReport);
        for (auto [caption, width] : {std::pair<const char*, int>{"Name", 80}, {"Value", 60}}) {
            TListColumn* column = list->Columns.Add();
            column->SetCaption(caption);
            column->SetWidth(width);
        }
    }
    // The caption fills column 0, so sub item 0 is what appears in column 1.
    TListItem* Row(const char* caption, const char* value) {
        TListItem* item = list->Items.Add();
        item->SetCaption(caption);
        item->SubItems.Add(value);
        return item;
    }
    // Reads the cells as the native list shows them, row by row, with the caption before the
    // value.
    std::vector<std::string> Shown() {
        std::vector<std::string> cells;
        for (int row = 0; row < platformtest::ListRowCount(list); ++row)
            for (int column = 0; column < 2; ++column) cells.push_back(platformtest::ListCellText(list, row, column));
        return cells;
    }
    TListView* list = nullptr;
};

// One row is added before the window exists and one after, since these reach the native list by
// different ways.
TEST_F(ListView, ReportStyleShowsCaptionsAndSubItemsUnderTheirColumns) {
    Row("before", "1");
    Show();
    TListItem* after = Row("after", "");
    after->SubItems.SetStrings(0, "\xCF\xF0\xE8");  // Cyrillic in Windows-1251
    EXPECT_EQ(platformtest::ListHeaderText(list, 0), "Name");
    EXPECT_EQ(platformtest::ListHeaderText(list, 1), "Value");
    EXPECT_TRUE(platformtest::ListHeaderShown(list));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"before", "1", "after", "\xD0\x9F\xD1\x80\xD0\xB8"}));
    // The remaining item moves from index 1 to 0 and its pointer stays valid. The caption set next
    // must go to the row it has now, not to the one it was created in.
    list->Items.Delete(0);
    EXPECT_EQ(after->Index(), 0);
    after->SetCaption("first");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"first", "\xD0\x9F\xD1\x80\xD0\xB8"}));
    list->Items.Clear();
    EXPECT_EQ(platformtest::ListRowCount(list), 0);
}

// 1 is out of range for the items and for the sub items alike, as there is one of each. Writing to
// a missing sub item must not append one.
TEST_F(ListView, AnIndexThatNamesNoItemOrSubItemReadsAsEmptyAndChangesNothing) {
    TListItem* only = Row("only", "1");
    Show();
    for (int index : {-1, 1, 2, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(list->Items.Item(index), nullptr);
        list->Items.Delete(index);
        EXPECT_TRUE(only->SubItems.Strings(index).IsEmpty());
        only->SubItems.SetStrings(index, "changed");
    }
    EXPECT_EQ(list->Items.Item(0), only);
    EXPECT_EQ(only->SubItems.Count(), 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"only", "1"}));
}

TEST_F(ListView, OtherStylesShowNoHeader) {
    Show();
    // Report style is tried again at the end, to see that the header comes back after it was
    // hidden.
    for (auto [style, header] : {std::pair{vsReport, true}, {vsList, false}, {vsIcon, false}, {vsReport, true}}) {
        list->SetViewStyle(style);
        EXPECT_EQ(platformtest::ListHeaderShown(list), header) << int(style);
    }
}

TEST_F(ListView, SelectedIsTheRowTheUserOrTheProgramSelectedLast) {
    TListItem* first = Row("first", "1");
    TListItem* second = Row("second", "2");
    // There is no native selection yet, so the list has to remember the item and select its row
    // when the window is made.
    list->SetSelected(second);  // before the window exists
    EXPECT_EQ(list->Selected(), second);
    Show();
    EXPECT_EQ(list->Selected(), second);
    list->SetSelected(nullptr);
    EXPECT_EQ(list->Selected(), nullptr);
    platformtest::ClickListRow(list, 0);
    EXPECT_EQ(list->Selected(), first);
    platformtest::ClickListRow(list, 1);
    EXPECT_EQ(list->Selected(), second);
    // Deleting the selected item has to clear the selection, or Selected would return a pointer to
    // a freed item.
    list->Items.Delete(1);
    EXPECT_EQ(list->Selected(), nullptr);
}

TEST_F(ListView, CaptionsCanBeEditedInPlaceUnlessReadOnly) {
    // The second pass runs on the list already shown, so it also proves that read-only can be
    // taken back. Clear removes the row of the pass before, which leaves the new one at row 0.
    for (bool readOnly : {true, false}) {
        list->Items.Clear();
        TListItem* item = Row("old", "1");
        list->SetReadOnly(readOnly);
        Show();
        platformtest::ClickListRow(list, 0);
        EXPECT_EQ(platformtest::EditListCaption(list, "new"), !readOnly);
        EXPECT_EQ(item->Caption(), readOnly ? "old" : "new") << "read only " << readOnly;
        EXPECT_EQ(item->SubItems.Strings(0), "1");
    }
}

// Dragging the first edge by 25 makes 80 into 105. The second column would go from 60 to 10, and
// its minimum stops it at 40.
TEST_F(ListView, ColumnWidthsAreWhatTheUserDraggedThemToButNotBelowTheirMinimum) {
    list->Columns.Items(1)->SetMinWidth(40);
    Show();
    platformtest::DragListColumnEdge(list, 0, 25);
    EXPECT_EQ(list->Columns.Items(0)->Width(), 105);
    platformtest::DragListColumnEdge(list, 1, -50);
    EXPECT_EQ(list->Columns.Items(1)->Width(), 40);
    list->Columns.Items(1)->SetWidth(70);
    EXPECT_EQ(list->Columns.Items(1)->Width(), 70);
}

// ---- Clipboard ----------------------------------------------------------------------

TEST(Clipboard, AsTextIsTheSystemClipboardInTheAnsiCodePage) {
    std::string saved = platformtest::SystemClipboardText();
    Clipboard()->SetAsText("\xCF\xF0\xE8 5");
    EXPECT_EQ(platformtest::SystemClipboardText(), "\xD0\x9F\xD1\x80\xD0\xB8 5");
    // The text changes behind the Clipboard object's back, so AsText has to ask the system each
    // time instead of keeping what was last set.
    platformtest::SetSystemClipboardText("\xD0\x9C\xD0\xB8\xD1\x80");  // from another program
    EXPECT_EQ(Clipboard()->AsText(), "\xCC\xE8\xF0");
    EXPECT_EQ(Clipboard(), Clipboard());
    platformtest::SetSystemClipboardText(saved);
}

// ---- Forms ------------------------------------------------------------------------

TEST(FormSize, ASizeableFormIsNeverSmallerThanTheMinimumTrackingSize) {
    const int minWidth = GetSystemMetrics(SM_CXMINTRACK), minHeight = GetSystemMetrics(SM_CYMINTRACK);
    // With a minimum of 0 the cases below would pass without any limit being applied.
    ASSERT_GT(minWidth, 0);
    ASSERT_GT(minHeight, 0);
    struct Case {
        TFormBorderStyle style;
        int width, height;
        int shownWidth, shownHeight;
    };
    const Case cases[] = {
        {bsSizeable, 0, 0, minWidth, minHeight},
        {bsSizeable, minWidth + 1, 1, minWidth + 1, minHeight},
        {bsSizeToolWin, 1, minHeight + 5, minWidth, minHeight + 5},
        {bsSingle, 20, 10, 20, 10},
        {bsDialog, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TForm form(nullptr);
        form.SetBorderStyle(c.style);
        form.SetBounds(5, 6, c.width, c.height);
        form.Show();
        EXPECT_EQ((std::vector<int>{form.Width(), form.Height()}), (std::vector<int>{c.shownWidth, c.shownHeight}))
            << int(c.style) << ": " << c.width << "x" << c.height;
        EXPECT_EQ(platformtest::WindowWidth(&form), c.shownWidth) << int(c.style);
    }
    // No border style is set here, so this also relies on a new form being sizeable by default.
    TForm form(nullptr);
    form.Show();
    platformtest::ResizeWindow(&form, 10, 10);  // the user drags it smaller
    EXPECT_EQ((std::vector<int>{platformtest::WindowWidth(&form), platformtest::WindowHeight(&form)}),
              (std::vector<int>{minWidth, minHeight}));
}

}  // namespace
