/*
 * Shows a graphic control whose picture is kept in an off-screen bitmap that other elements can
 * fetch and draw on. A paint message reaches TMyPaintBox::Dispatch, which raises OnPaint;
 * PaintHandler then clears the bitmap if asked, sends OnRedraw so that receivers can draw, and
 * copies the result to the screen. The bitmap follows the control's size through SizeHandler. Init
 * lets TWinVCL::Init set up the control first and then binds the handlers here over it. The
 * registration at the end describes the element, its property defaults and its outputs.
 */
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

// The initializer registers the class during static initialization; the reference itself need not
// be used. The last argument of each property is its default, and several differ from the field's
// initial value: Visible and Enabled are false in the class but true here, and the size is 100 by
// 100 instead of 0. The builder is a temporary that lives until the end of this expression, so
// Done has to close the same chain.
[[maybe_unused]] const TElementClass& PaintBoxClass = RegisterElementClass(
    DescribeWindowOutputs(TClassBuilder<TZEPaintBoxVCL>("PaintBoxVCL", "TZEPaintBoxVCL",
                                                        "elements/window/zePaintBoxVCL.h", TCreateKind::Window)
                              .Integer<&TZEPaintBoxVCL::Left>("Left", 0)
                              .Integer<&TZEPaintBoxVCL::Top>("Top", 0)
                              .Integer<&TZEPaintBoxVCL::Width>("Width", 100)
                              .Integer<&TZEPaintBoxVCL::Height>("Height", 100)
                              .Byte<&TZEPaintBoxVCL::Align>("Align", 0)
                              .Boolean<&TZEPaintBoxVCL::AnchorLeft>("AnchorLeft", true)
                              .Boolean<&TZEPaintBoxVCL::AnchorTop>("AnchorTop", true)
                              .Boolean<&TZEPaintBoxVCL::AnchorRight>("AnchorRight", false)
                              .Boolean<&TZEPaintBoxVCL::AnchorBottom>("AnchorBottom", false)
                              .Integer<&TZEPaintBoxVCL::MarginLeft>("MarginLeft", 0)
                              .Integer<&TZEPaintBoxVCL::MarginTop>("MarginTop", 0)
                              .Integer<&TZEPaintBoxVCL::MarginRight>("MarginRight", 0)
                              .Integer<&TZEPaintBoxVCL::MarginBottom>("MarginBottom", 0)
                              .Integer<&TZEPaintBoxVCL::Margin>("Margin", 0)
                              .Boolean<&TZEPaintBoxVCL::AlignWithMargins>("AlignWithMargins", false)
                              .Integer<&TZEPaintBoxVCL::MaxHeight>("MaxHeight", 0)
                              .Integer<&TZEPaintBoxVCL::MaxWidth>("MaxWidth", 0)
                              .Integer<&TZEPaintBoxVCL::MinHeight>("MinHeight", 0)
                              .Integer<&TZEPaintBoxVCL::MinWidth>("MinWidth", 0)
                              .Color<&TZEPaintBoxVCL::ClearColor>("ClearColor", clWhite)
                              .Font<&TZEPaintBoxVCL::Font>("Font", FontRec("MS Sans Serif", 8, 0, clBlack, 1))
                              .Boolean<&TZEPaintBoxVCL::ParentFont>("ParentFont", false)
                              .Boolean<&TZEPaintBoxVCL::ParentColor>("ParentColor", false)
                              .Boolean<&TZEPaintBoxVCL::Visible>("Visible", true)
                              .Boolean<&TZEPaintBoxVCL::Enabled>("Enabled", true)
                              .Boolean<&TZEPaintBoxVCL::DoubleBuffered>("DoubleBuffered", false)
                              .Integer<&TZEPaintBoxVCL::TabOrder>("TabOrder", 0)
                              .String<&TZEPaintBoxVCL::ControlName>("ControlName", "")
                              .String<&TZEPaintBoxVCL::AttachName>("AttachName", "")
                              .String<&TZEPaintBoxVCL::Hint>("Hint", "")
                              .Boolean<&TZEPaintBoxVCL::ClearOnPaint>("ClearOnPaint", true)
                              // A splitter beside the paint box, made only when SplitterEnabled
                              // is set and Align names a side.
                              .Integer<&TZEPaintBoxVCL::SplitterSize>("SplitterSize", 0)
                              .Boolean<&TZEPaintBoxVCL::SplitterIsSnapped>("SplitterIsSnapped", false)
                              .Byte<&TZEPaintBoxVCL::SplitterButtonCursor>("SplitterButtonCursor", 0)
                              .Boolean<&TZEPaintBoxVCL::SplitterButtonVisible>("SplitterButtonVisible", false)
                              .Byte<&TZEPaintBoxVCL::SplitterButtonAlign>("SplitterButtonAlign", 0)
                              .Integer<&TZEPaintBoxVCL::SplitterButtonPosition>("SplitterButtonPosition", 0)
                              .Byte<&TZEPaintBoxVCL::SplitterButtonWidthType>("SplitterButtonWidthType", 0)
                              .Integer<&TZEPaintBoxVCL::SplitterButtonWidth>("SplitterButtonWidth", 0)
                              .Boolean<&TZEPaintBoxVCL::SplitterAutoHighlightColor>("SplitterAutoHighlightColor", false)
                              .Color<&TZEPaintBoxVCL::SplitterArrowColor>("SplitterArrowColor", 0)
                              .Color<&TZEPaintBoxVCL::SplitterButtonColor>("SplitterButtonColor", 0)
                              .Color<&TZEPaintBoxVCL::SplitterButtonHighlightColor>("SplitterButtonHighlightColor", 0)
                              .Color<&TZEPaintBoxVCL::SplitterTextureColor1>("SplitterTextureColor1", 0)
                              .Color<&TZEPaintBoxVCL::SplitterTextureColor2>("SplitterTextureColor2", 0)
                              .Boolean<&TZEPaintBoxVCL::SplitterAllowDrag>("SplitterAllowDrag", false)
                              .Boolean<&TZEPaintBoxVCL::SplitterEnabled>("SplitterEnabled", false))
        .Output<&TZEPaintBoxVCL::OnRedraw>("OnRedraw")
        .Output<&TZEPaintBoxVCL::OnClick>("OnClick")
        .Value<&TZEPaintBoxVCL::Bitmap>("Bitmap")
        .Done());

}  // namespace
