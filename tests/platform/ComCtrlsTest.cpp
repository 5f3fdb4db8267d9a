#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/qt/TestSupport.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/User.h"

namespace {

// A shown form to put controls on; freed with everything on it.
class OnAForm : public testing::Test {
protected:
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(10, 10, 400, 300);
    }
    void TearDown() override { delete form; }
    void Show() {
        form->Show();
        platformtest::ProcessEvents();
    }
    TForm* form = nullptr;
};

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
    EXPECT_EQ(platformtest::ToolButtonBox(longOne).left, 30 + shortWidth);
    // A longer caption widens it again.
    shortOne->SetCaption("Save position");
    EXPECT_EQ(platformtest::ToolButtonBox(shortOne).width, longWidth);
}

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
    for (bool enabled : {true, false, true}) {
        button->SetEnabled(enabled);
        EXPECT_EQ(platformtest::ToolButtonEnabled(button), enabled);
        platformtest::ClickToolButton(button);
    }
    EXPECT_EQ(counter.senders, (std::vector<TObject*>{button, button}));
    EXPECT_EQ(watch.commands, 2);
}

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
    for (const Case& c : cases) {
        bar->SetShowCaptions(c.showCaptions);
        bar->SetShowHint(c.barShowHint);
        button->SetShowHint(c.buttonShowHint);
        SCOPED_TRACE(testing::Message() << c.showCaptions << c.barShowHint << c.buttonShowHint);
        EXPECT_EQ(platformtest::ToolButtonText(button), c.text);
        EXPECT_EQ(platformtest::AccessibleName(button), " P ");
        EXPECT_EQ(platformtest::ToolButtonToolTip(button), c.toolTip);
    }
}

TEST_F(ToolBar, ButtonsMadeBeforeTheWindowAppearWithItAndLeaveWithTheirButton) {
    TToolButton* kept = Button("kept", 0);
    TToolButton* gone = Button("gone", 10);
    EXPECT_EQ(kept->NativeButton(), nullptr);
    Show();
    EXPECT_EQ(platformtest::ToolButtonText(kept), "kept");
    EXPECT_EQ(platformtest::ToolButtonText(gone), "gone");
    delete gone;
    EXPECT_EQ(platformtest::ToolButtonBox(kept).left, 0);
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
    TListItem* Row(const char* caption, const char* value) {
        TListItem* item = list->Items.Add();
        item->SetCaption(caption);
        item->SubItems.Add(value);
        return item;
    }
    std::vector<std::string> Shown() {
        std::vector<std::string> cells;
        for (int row = 0; row < platformtest::ListRowCount(list); ++row)
            for (int column = 0; column < 2; ++column) cells.push_back(platformtest::ListCellText(list, row, column));
        return cells;
    }
    TListView* list = nullptr;
};

TEST_F(ListView, ReportStyleShowsCaptionsAndSubItemsUnderTheirColumns) {
    Row("before", "1");
    Show();
    TListItem* after = Row("after", "");
    after->SubItems.SetStrings(0, "\xCF\xF0\xE8");  // Cyrillic in Windows-1251
    EXPECT_EQ(platformtest::ListHeaderText(list, 0), "Name");
    EXPECT_EQ(platformtest::ListHeaderText(list, 1), "Value");
    EXPECT_TRUE(platformtest::ListHeaderShown(list));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"before", "1", "after", "\xD0\x9F\xD1\x80\xD0\xB8"}));
    list->Items.Delete(0);
    EXPECT_EQ(after->Index(), 0);
    after->SetCaption("first");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"first", "\xD0\x9F\xD1\x80\xD0\xB8"}));
    list->Items.Clear();
    EXPECT_EQ(platformtest::ListRowCount(list), 0);
}

TEST_F(ListView, OtherStylesShowNoHeader) {
    Show();
    for (auto [style, header] : {std::pair{vsReport, true}, {vsList, false}, {vsIcon, false}, {vsReport, true}}) {
        list->SetViewStyle(style);
        EXPECT_EQ(platformtest::ListHeaderShown(list), header) << int(style);
    }
}

TEST_F(ListView, SelectedIsTheRowTheUserOrTheProgramSelectedLast) {
    TListItem* first = Row("first", "1");
    TListItem* second = Row("second", "2");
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
    list->Items.Delete(1);
    EXPECT_EQ(list->Selected(), nullptr);
}

TEST_F(ListView, CaptionsCanBeEditedInPlaceUnlessReadOnly) {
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
    platformtest::SetSystemClipboardText("\xD0\x9C\xD0\xB8\xD1\x80");  // from another program
    EXPECT_EQ(Clipboard()->AsText(), "\xCC\xE8\xF0");
    EXPECT_EQ(Clipboard(), Clipboard());
    platformtest::SetSystemClipboardText(saved);
}

// ---- Forms ------------------------------------------------------------------------

TEST(FormSize, ASizeableFormIsNeverSmallerThanTheMinimumTrackingSize) {
    const int minWidth = GetSystemMetrics(SM_CXMINTRACK), minHeight = GetSystemMetrics(SM_CYMINTRACK);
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
    TForm form(nullptr);
    form.Show();
    platformtest::ResizeWindow(&form, 10, 10);  // the user drags it smaller
    EXPECT_EQ((std::vector<int>{platformtest::WindowWidth(&form), platformtest::WindowHeight(&form)}),
              (std::vector<int>{minWidth, minHeight}));
}

}  // namespace
