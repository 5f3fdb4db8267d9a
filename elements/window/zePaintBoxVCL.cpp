#include "elements/window/zePaintBoxVCL.h"

#include "platform/kol/Numbers.h"

// Numbers the boxes in Init order, giving PaintBox1, PaintBox2 and so on; freeing a box does not
// lower it, so a number is not given out again.
std::int32_t PaintBoxCount = 0;

namespace {
const char* const NamePrefix = "PaintBox";
}

namespace {

// The companion windowed control, made before the graphic control itself so
// that it can own it: destroying Ctrl destroys the paint box control.
TWinControl* MakeCompanion(TWinControl* owner) {
    // It takes no room, with a size of 0 by 0, and is owned by the window, which frees it and with
    // it the paint box.
    auto* companion = new TWinControl(owner);
    companion->SetBounds(0, 0, 0, 0);
    companion->SetParent(owner);
    return companion;
}

}  // namespace

// The base class receives the companion as owner, not the window passed in. It is made inside the
// initializer, so the body has to get it back through Owner(); the cast holds because
// MakeCompanion returns a TWinControl.
TMyPaintBox::TMyPaintBox(TWinControl* owner) : TGraphicControl(MakeCompanion(owner)) {
    Ctrl = static_cast<TWinControl*>(Owner());
    // A graphic control has no window handle of its own, so the companion's is kept. Asking for it
    // creates the window, which needs the parent that MakeCompanion has already set.
    handle_ = Ctrl->Handle();
    Invalidate();
}

void TMyPaintBox::Dispatch(TMessage& message) {
    // The inherited handling comes first, so an event handler sees the control after the message
    // has taken effect.
    TGraphicControl::Dispatch(message);
    TNotifyEvent* event = nullptr;
    switch (message.Msg) {
    case WM_SIZE: event = &OnResize; break;
    case WM_ERASEBKGND: event = &OnEraseBkgnd; break;
    case WM_PAINT: event = &OnPaint; break;
    case CM_MOUSEENTER: event = &OnMouseEnter; break;
    case CM_MOUSELEAVE: event = &OnMouseLeave; break;
    default: break;
    }
    // Notifications about children reach the parent only.
    bool own = !(message.Msg == CM_MOUSEENTER || message.Msg == CM_MOUSELEAVE) || message.LParam == 0;
    // An event without a handler is skipped, and so is a mouse enter or leave whose LParam is not
    // 0, which concerns a child.
    if (event && *event && own) (*event)(this);
}

TZEPaintBoxVCL::TZEPaintBoxVCL(TWinControl* owner) : TWinVCL(owner) {
    // An empty bitmap stands in until Init knows the size, so the pointer is valid from the start.
    bitmap = kol::NewBitmap(0, 0);
    PaintBox = new TMyPaintBox(owner);
    // Parent and owner differ: the box is shown in the window itself but is owned by the
    // companion.
    PaintBox->SetParent(owner);
    // The same object under the base class's pointer: TWinVCL works through Control and its
    // destructor deletes it, so PaintBox must not be deleted here.
    Control = PaintBox;
}

TZEPaintBoxVCL::~TZEPaintBoxVCL() {
    delete bitmap;
    bitmap = nullptr;
}

void TZEPaintBoxVCL::Init() {
    ++PaintBoxCount;
    // The name has to be set before TWinVCL::Init, which registers the control under it.
    PaintBox->SetName(AnsiString(NamePrefix) + kol::Int2Str(PaintBoxCount));
    PaintBox->AutoSize = false;
    // Comes after SetName, because naming a control in the VCL can also set its text to the name.
    PaintBox->SetText("");

    TWinVCL::Init();

    // Only now are bounds and alignment applied, so the bitmap is made anew in the control's real
    // size. SizeHandler is not bound yet and could not have followed the changes made by
    // TWinVCL::Init.
    delete bitmap;
    bitmap = kol::NewBitmap(PaintBox->Width(), PaintBox->Height());

    // Replaces the ClickHandler that TWinVCL::Init has just bound to this event, so a click goes
    // out as OnClick and not as OnControlClick. These bindings must stay below the inherited Init,
    // which would otherwise overwrite this one.
    PaintBox->TControl::OnClick = MethodOf<&TZEPaintBoxVCL::ControlClickHandler>(this);
    PaintBox->OnPaint = MethodOf<&TZEPaintBoxVCL::PaintHandler>(this);
    PaintBox->OnEraseBkgnd = MethodOf<&TZEPaintBoxVCL::EraseHandler>(this);
    PaintBox->OnMouseEnter = MethodOf<&TZEPaintBoxVCL::BoxEnterHandler>(this);
    PaintBox->OnMouseLeave = MethodOf<&TZEPaintBoxVCL::BoxLeaveHandler>(this);
    PaintBox->OnResize = MethodOf<&TZEPaintBoxVCL::SizeHandler>(this);
}

// Reads the field at each request, because Init replaces the bitmap object.
void TZEPaintBoxVCL::Bitmap(TData& data, std::uint16_t) { SetBitmap(data, bitmap); }

// The order matters: clearing after OnRedraw would wipe what the receivers drew, and copying
// before it would show their drawing one paint late. With ClearOnPaint off, earlier drawing stays
// and OnRedraw adds to it.
void TZEPaintBoxVCL::PaintHandler(TObject*) {
    if (ClearOnPaint) Clear();
    SendNull(OnRedraw);
    bitmap->Draw(PaintBox->Canvas()->GetHandle(), 0, 0);
}

void TZEPaintBoxVCL::Clear() {
    // With no area there is nothing to fill; an empty bitmap gets its size from SizeHandler, not
    // here.
    if (bitmap->Empty()) return;
    // Sized before filling, so that the colour covers the whole control. The rectangle's right and
    // bottom edges are exclusive: at 100 by 100 it fills pixels 0 to 99 each way.
    bitmap->SetWidth(PaintBox->Width());
    bitmap->SetHeight(PaintBox->Height());
    bitmap->Canvas()->Brush.Color = ClearColor;
    bitmap->Canvas()->FillRect({0, 0, bitmap->Width(), bitmap->Height()});
}

// Adds nothing to the inherited handling of the message; the background colour comes from Clear.
void TZEPaintBoxVCL::EraseHandler(TObject*) {}
void TZEPaintBoxVCL::BoxEnterHandler(TObject*) { SendNull(OnMouseEnter); }
void TZEPaintBoxVCL::BoxLeaveHandler(TObject*) { SendNull(OnMouseLeave); }

// Runs for an empty bitmap too, so a box that starts without width or height gets a usable bitmap
// once it grows.
void TZEPaintBoxVCL::SizeHandler(TObject*) {
    bitmap->SetWidth(PaintBox->Width());
    bitmap->SetHeight(PaintBox->Height());
}

void TZEPaintBoxVCL::ControlClickHandler(TObject*) { SendNull(OnClick); }

namespace {

[[maybe_unused]] const TElementClass& PaintBoxClass = RegisterElementClass(
    DescribeWindowOutputs(TClassBuilder<TZEPaintBoxVCL>("PaintBoxVCL", "TZEPaintBoxVCL",
                                                        "elements/window/zePaintBoxVCL.h", TCreateKind::Window)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, Left), 0)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, Top), 0)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, Width), 100)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, Height), 100)
                              .Byte(ZE_MEMBER(TZEPaintBoxVCL, Align), 0)
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, AnchorLeft), true)
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, AnchorTop), true)
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, AnchorRight), false)
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, AnchorBottom), false)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, MarginLeft), 0)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, MarginTop), 0)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, MarginRight), 0)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, MarginBottom), 0)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, Margin), 0)
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, AlignWithMargins), false)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, MaxHeight), 0)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, MaxWidth), 0)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, MinHeight), 0)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, MinWidth), 0)
                              .Color(ZE_MEMBER(TZEPaintBoxVCL, ClearColor), clWhite)
                              .Font(ZE_MEMBER(TZEPaintBoxVCL, Font), FontRec("MS Sans Serif", 8, 0, clBlack, 1))
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, ParentFont), false)
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, ParentColor), false)
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, Visible), true)
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, Enabled), true)
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, DoubleBuffered), false)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, TabOrder), 0)
                              .String(ZE_MEMBER(TZEPaintBoxVCL, ControlName), "")
                              .String(ZE_MEMBER(TZEPaintBoxVCL, AttachName), "")
                              .String(ZE_MEMBER(TZEPaintBoxVCL, Hint), "")
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, ClearOnPaint), true)
                              // A splitter beside the paint box, made only when SplitterEnabled
                              // is set and Align names a side.
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, SplitterSize), 0)
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, SplitterIsSnapped), false)
                              .Byte(ZE_MEMBER(TZEPaintBoxVCL, SplitterButtonCursor), 0)
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, SplitterButtonVisible), false)
                              .Byte(ZE_MEMBER(TZEPaintBoxVCL, SplitterButtonAlign), 0)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, SplitterButtonPosition), 0)
                              .Byte(ZE_MEMBER(TZEPaintBoxVCL, SplitterButtonWidthType), 0)
                              .Integer(ZE_MEMBER(TZEPaintBoxVCL, SplitterButtonWidth), 0)
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, SplitterAutoHighlightColor), false)
                              .Color(ZE_MEMBER(TZEPaintBoxVCL, SplitterArrowColor), 0)
                              .Color(ZE_MEMBER(TZEPaintBoxVCL, SplitterButtonColor), 0)
                              .Color(ZE_MEMBER(TZEPaintBoxVCL, SplitterButtonHighlightColor), 0)
                              .Color(ZE_MEMBER(TZEPaintBoxVCL, SplitterTextureColor1), 0)
                              .Color(ZE_MEMBER(TZEPaintBoxVCL, SplitterTextureColor2), 0)
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, SplitterAllowDrag), false)
                              .Boolean(ZE_MEMBER(TZEPaintBoxVCL, SplitterEnabled), false))
        .Output(ZE_MEMBER(TZEPaintBoxVCL, OnRedraw))
        .Output(ZE_MEMBER(TZEPaintBoxVCL, OnClick))
        .Value(ZE_MEMBER(TZEPaintBoxVCL, Bitmap))
        .Done());

}  // namespace
