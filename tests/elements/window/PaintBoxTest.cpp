#include "tests/elements/window/WindowFixture.h"

#include "elements/draw/zeImg_Rectangle.h"
#include "platform/kol/Bitmap.h"

namespace {

using platformtest::Button;

constexpr COLORREF SkyBlue = 0xF0CAA6;
constexpr COLORREF Red = 0x0000FF;

class PaintBox : public WindowTest {
protected:
    kol::TBitmap* Pulled() {
        TData value;
        paintBox->Bitmap(value, 0);
        EXPECT_EQ(value.Kind, dkBitmap);
        return static_cast<kol::TBitmap*>(value.RefValue);
    }
    // The colour the form's window shows at a point of the paint box.
    COLORREF Shown(int x, int y) { return platformtest::PixelOf(form->Form, 40 + x, 30 + y); }
};

// Draws a red square at its own position into the bitmap it pulls.
struct TSquare {
    void Draw(TData& data, std::uint16_t) {
        kol::TBitmap* target = PullBitmap(data, Bitmap, nullptr);
        if (!target) return;
        target->Canvas()->Brush.Color = 0x0000FF;
        target->Canvas()->FillRect({X, 0, X + 10, 10});
        ++Draws;
    }
    TPointLink Bitmap;
    int X = 0;
    int Draws = 0;
};

TEST_F(PaintBox, ControlsAreNamedByACountThatIsNeverReset) {
    MakeForm();
    int before = PaintBoxCount;
    MakePaintBox();
    EXPECT_EQ(paintBox->PaintBox->Name(), "PaintBox" + std::to_string(before + 1));
    auto* second = NewPaintBox();
    paintBox = nullptr;
    second->Init();
    EXPECT_EQ(second->PaintBox->Name(), "PaintBox" + std::to_string(before + 2));
    EXPECT_EQ(WindowElements->Count(), 3);
    delete second;
}

TEST_F(PaintBox, BitmapIsEmptyBeforeInitAndControlSizedAfter) {
    MakeForm();
    NewPaintBox();
    EXPECT_TRUE(Pulled()->Empty());
    paintBox->Init();
    EXPECT_EQ(Pulled()->Width(), 290);
    EXPECT_EQ(Pulled()->Height(), 200);
    EXPECT_EQ(paintBox->PaintBox->Parent(), form->Form);
    EXPECT_EQ(paintBox->PaintBox->Owner(), paintBox->PaintBox->Ctrl);
    EXPECT_EQ(paintBox->PaintBox->Ctrl->Owner(), form->Form);
}

TEST_F(PaintBox, EachPaintClearsFiresOnRedrawThenShowsTheBitmap) {
    MakeForm();
    MakePaintBox();
    paintBox->Color = clRed;  // the control's own colour is hidden by the bitmap
    paintBox->PaintBox->SetColor(clRed);
    TSquare square;
    FillLink<&TZEPaintBoxVCL::Bitmap>(square.Bitmap, paintBox);
    FillLink<&TSquare::Draw>(paintBox->OnRedraw, &square);
    Watch(paintBox->OnPaint, "paint");
    ShowForm();
    platformtest::Repaint(form->Form);
    EXPECT_GE(square.Draws, 1);
    EXPECT_EQ(Shown(100, 100), SkyBlue);
    EXPECT_EQ(Shown(5, 5), Red);
    EXPECT_EQ(Shown(289, 199), SkyBlue);
    EXPECT_NE(platformtest::PixelOf(form->Form, 20, 20), SkyBlue);  // the form around it

    // Moved: the next paint clears the old square away.
    square.X = 50;
    platformtest::Repaint(form->Form);
    EXPECT_EQ(Shown(5, 5), SkyBlue);
    EXPECT_EQ(Shown(55, 5), Red);
}

// A value output that gives one integer: here the form's window handle.
struct THandleSource {
    std::int32_t Handle = 0;
    void Value(TData& data, std::uint16_t) { SetInteger(data, Handle); }
};

// Drawing on the form's window from inside OnRedraw happens where Windows
// puts it in the paint: the paint box's bitmap copy, which ends the paint,
// covers it inside the paint box; around the paint box it stays.
TEST_F(PaintBox, DrawingOnTheFormFromOnRedrawIsCoveredByTheBitmapCopy) {
    constexpr COLORREF Green = 0x00FF00;
    MakeForm();
    MakePaintBox();
    THandleSource form{static_cast<std::int32_t>(this->form->Form->Handle())};
    TZEImg_Rectangle green;
    green.SetDrawSource(1);
    green.Point2 = (150 << 16) | 200;
    green.Color = green.BgColor = static_cast<std::int32_t>(Green);
    green.Size = 1;
    FillLink<&THandleSource::Value>(green.Bitmap, &form);
    FillLink<&TZEImg_Rectangle::Draw>(paintBox->OnRedraw, &green);
    ShowForm();
    platformtest::Repaint(this->form->Form);
    EXPECT_EQ(platformtest::PixelOf(this->form->Form, 20, 20), Green);  // beside the paint box
    EXPECT_EQ(Shown(100, 100), SkyBlue);                                // inside it
    EXPECT_EQ(Shown(5, 5), SkyBlue);
}

TEST_F(PaintBox, WithoutClearingDrawingsAccumulate) {
    MakeForm();
    NewPaintBox()->ClearOnPaint = false;
    paintBox->Init();
    TSquare square;
    FillLink<&TZEPaintBoxVCL::Bitmap>(square.Bitmap, paintBox);
    FillLink<&TSquare::Draw>(paintBox->OnRedraw, &square);
    ShowForm();
    platformtest::Repaint(form->Form);
    square.X = 50;
    platformtest::Repaint(form->Form);
    EXPECT_EQ(Shown(5, 5), Red);
    EXPECT_EQ(Shown(55, 5), Red);
}

TEST_F(PaintBox, FormPaintsBeforeItsPaintBoxAndPressesReachTheFormFirst) {
    MakeForm();
    MakePaintBox();
    Watch(form->OnPaint, "form paint");
    Watch(paintBox->OnPaint, "box paint");
    Watch(paintBox->OnRedraw, "redraw");
    Watch(form->OnMouseDown, "form down");
    Watch(paintBox->OnMouseDown, "box down");
    Watch(paintBox->OnMouseUp, "box up");
    Watch(paintBox->OnClick, "click");
    Watch(paintBox->OnControlClick, "control click");
    ShowForm();
    Journal.clear();
    platformtest::Repaint(form->Form);
    EXPECT_EQ(Journal, (std::vector<std::string>{"form paint null", "box paint null", "redraw null"}));
    Journal.clear();
    platformtest::Click(form->Form, Button::Left, 60, 60);
    EXPECT_EQ(Journal, (std::vector<std::string>{"form down 1", "box down 1", "box down null", "box up 0",
                                                 "box up null", "click null"}));
}

TEST_F(PaintBox, EntryAndExitEachFireTwice) {
    MakeForm();
    MakePaintBox();
    Watch(paintBox->OnMouseEnter, "enter");
    Watch(paintBox->OnMouseLeave, "leave");
    ShowForm();
    platformtest::Enter(form->Form, 10, 10);  // onto the form beside the box
    platformtest::Move(form->Form, 60, 60);   // into the box
    platformtest::Move(form->Form, 70, 65);   // within it
    platformtest::Move(form->Form, 10, 10);   // out again
    platformtest::Leave(form->Form);
    EXPECT_EQ(Journal, (std::vector<std::string>{"enter null", "enter null", "leave null", "leave null"}));

    Journal.clear();
    platformtest::Enter(form->Form, 60, 60);  // straight into the box
    platformtest::Leave(form->Form);          // and out of the window
    EXPECT_EQ(Journal, (std::vector<std::string>{"enter null", "enter null", "leave null", "leave null"}));
}

TEST_F(PaintBox, KeepWindowProcFiresEntryOnce) {
    MakeForm();
    NewPaintBox()->KeepWindowProc = true;
    paintBox->Init();
    Watch(paintBox->OnMouseEnter, "enter");
    ShowForm();
    platformtest::Enter(form->Form, 60, 60);
    EXPECT_EQ(Journal, (std::vector<std::string>{"enter null"}));
}

// The base's focus handlers stay the base's: a focus entry or exit is no
// mouse entry or exit.
TEST_F(PaintBox, FocusHandlersAreTheBasesOwn) {
    MakeForm();
    MakePaintBox();
    Watch(paintBox->OnMouseEnter, "enter");
    Watch(paintBox->OnMouseLeave, "leave");
    TWinVCL* base = paintBox;
    base->EnterHandler(paintBox->PaintBox);
    base->ExitHandler(paintBox->PaintBox);
    EXPECT_TRUE(Journal.empty()) << Journal.front();
}

TEST_F(PaintBox, FollowsTheWindowsSizeOnEverySizeMessage) {
    MakeForm();
    MakePaintBox();
    ShowForm();
    platformtest::ResizeWindow(form->Form, 500, 400);
    EXPECT_EQ(paintBox->PaintBox->Width(), 390);
    EXPECT_EQ(paintBox->PaintBox->Height(), 300);
    EXPECT_EQ(Pulled()->Width(), 390);
    EXPECT_EQ(Pulled()->Height(), 300);
    platformtest::Repaint(form->Form);
    EXPECT_EQ(Shown(380, 290), SkyBlue);
}

TEST_F(PaintBox, ZeroWidthAtInitStaysBlankUntilASizeMessage) {
    MakeForm();
    NewPaintBox()->Width = 0;
    paintBox->AnchorRight = false;
    paintBox->Init();
    ShowForm();
    EXPECT_TRUE(Pulled()->Empty());
    platformtest::Repaint(form->Form);
    EXPECT_TRUE(Pulled()->Empty());  // a clear does not resize an empty bitmap
    paintBox->PaintBox->SetWidth(100);
    EXPECT_EQ(Pulled()->Width(), 100);
    platformtest::Repaint(form->Form);
    EXPECT_EQ(Shown(50, 50), SkyBlue);
}

}  // namespace
