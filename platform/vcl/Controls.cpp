/*
 * Gives controls their behaviour on top of the toolkit backend: those with a window of their own,
 * and graphic ones that live on their parent's window. A message enters at Perform, passes
 * WindowProc, WndProc and Dispatch, and ends in a virtual handler that raises the matching event;
 * a windowed control first hands mouse messages and painting on to its graphic children. A change
 * of place, size or visibility goes up through RequestAlign to the parent's AlignControls, which
 * calls SetBounds on the children in turn, so flags and checks for unchanged values stop the
 * circle. Setters store their value in fields, and Widget sends these on once the window is made.
 * The controls under the mouse and holding a button press are kept in plain pointers, which
 * removal or destruction must clear.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>

#include "platform/GdiScope.h"
#include "platform/Layer.h"
#include "platform/qt/Backend.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/User.h"

namespace {

// The control the mouse is over, not owned; the destructor of TControl clears it.
TControl* mouseControl = nullptr;

// The cast to 16 bits keeps the sign: a point left of or above the control arrives as 0xFFFF and
// must become -1, not 65535.
int SignedLow(LPARAM value) { return static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(value))); }
int SignedHigh(LPARAM value) { return static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(value))); }

std::string Utf8(const AnsiString& text) { return CodePageToUtf8(text.view(), AnsiCodePage); }

// Relies on the mouse messages having consecutive numbers; the wheel message lies just past the
// last of them and is not included.
bool IsMouseMessage(UINT message) { return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK; }

}  // namespace

TControl* MouseControl() { return mouseControl; }

// The pointer changes before either message goes out, so handlers already see the new control. The
// handler of the leave message may move the mouse on or free the new control, which changes the
// pointer again; the second comparison then keeps the enter message back.
void SetMouseControl(TControl* control) {
    if (control == mouseControl) return;
    TControl* old = mouseControl;
    mouseControl = control;
    if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
    if (control && control == mouseControl) control->Perform(CM_MOUSEENTER, 0, 0);
}

// The key flags of a mouse message hold no Alt, so that bit comes from the keyboard state.
// MK_SHIFT with MK_LBUTTON gives ssShift | ssLeft, and ssAlt as well while Alt is down.
TShiftState KeysToShiftState(WPARAM keys) {
    TShiftState shift = 0;
    if (keys & MK_SHIFT) shift |= ssShift;
    if (keys & MK_CONTROL) shift |= ssCtrl;
    if (keys & MK_LBUTTON) shift |= ssLeft;
    if (keys & MK_RBUTTON) shift |= ssRight;
    if (keys & MK_MBUTTON) shift |= ssMiddle;
    return shift | (qtbackend::KeyboardShiftState() & ssAlt);
}

// ---- TControl -------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner) {
    // A replacement put into WindowProc sees what Perform sends before WndProc does.
    WindowProc = MethodOf<&TControl::WndProc>(this);
    Font.OnChange = MethodOf<&TControl::FontChanged>(this);
}

TControl::~TControl() {
    BeginDestruction();
    if (mouseControl == this) mouseControl = nullptr;
    Font.OnChange = {};
    // Runs when the derived parts are already gone, so whatever the parent does on the removal can
    // use this object only as a plain TControl.
    if (parent_) parent_->RemoveControl(this);
    // Told after the parent has let go, so that nothing it does reaches this
    // control any more.
    if (TControl* follower = follower_) {
        // Both ends of the link are cut before the call, so the follower finds itself unattached
        // and can be linked again at once.
        follower_ = nullptr;
        follower->followed_ = nullptr;
        follower->FollowedFreed(this);
    }
    if (followed_) followed_->follower_ = nullptr;
    followed_ = nullptr;
}

// The links are kept in pairs: a control has at most one follower and follows at most one control.
// A null follower only cuts the present link. If A is followed by B and B by C, then
// C.SetFollower(A) walks C, B, A, meets A and changes nothing; without that walk the chain could
// close into a ring.
void TControl::SetFollower(TControl* follower) {
    if (follower == follower_) return;
    // No control follows itself, also not round a ring of others.
    for (const TControl* c = this; c; c = c->followed_)
        if (c == follower) return;
    if (follower_) follower_->followed_ = nullptr;
    follower_ = follower;
    if (!follower) return;
    // Takes the follower away from the control it followed until now, which would otherwise keep a
    // pointer to it.
    if (follower->followed_) follower->followed_->follower_ = nullptr;
    follower->followed_ = this;
}

// Leaves visible_ as it is, and unlike SetVisible does not tell the follower.
void TControl::SetCollapsed(bool value) {
    if (value == collapsed_) return;
    collapsed_ = value;
    // windowed_ is set by the constructor of TWinControl alone, which is what makes the downcast
    // valid.
    if (windowed_) {
        auto* self = static_cast<TWinControl*>(this);
        if (self->widget_) qtbackend::SetWidgetVisible(self->widget_, Displayed());
    }
    if (parent_) {
        parent_->Invalidate();
        RequestAlign();
    }
}

void TControl::SetCursor(TCursor cursor) {
    if (cursor == cursor_) return;
    cursor_ = cursor;
    CursorChanged();
}

// A graphic control has no window to carry a cursor, so its parent's window shows it.
void TControl::CursorChanged() {
    if (parent_) parent_->UpdateCursor();
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_) {
        // Has to come before the removal, which clears parent_; the old parent must repaint the
        // place this control leaves.
        parent_->Invalidate();
        parent_->RemoveControl(this);
        // A windowed control taken off its parent keeps its window, unshown.
        auto* self = windowed_ ? static_cast<TWinControl*>(this) : nullptr;
        if (self && self->widget_ && !parent) qtbackend::SetWidgetParent(self->widget_, nullptr);
    }
    if (parent) {
        // Sets parent_, on which the steps below depend: anchors are measured against the new
        // parent's size, and the alignment request goes to it.
        parent->InsertControl(this);
        if (parentColor_) color_ = parent->Color();
        if (parentFont_) Font.Assign(parent->Font);
        UpdateAnchorRules();
        RequestAlign();
        Invalidate();
    }
    if (follower_ && !Destroying()) follower_->FollowedChanged(this);
}

// Limits the size, lets OnCanResize refuse it, then stores the bounds, passes them on and has the
// parent align again. A refusal keeps the old size, but a new position still takes effect.
void TControl::SetBounds(int left, int top, int width, int height) {
    auto limit = [](int value, int minimum, int maximum) {
        // A limit of 0 or less does not apply. The minimum is tested last and wins a conflict: 60
        // with a maximum of 40 and a minimum of 50 becomes 40, then 50.
        if (maximum > 0 && value > maximum) value = maximum;
        if (minimum > 0 && value < minimum) value = minimum;
        return value;
    };
    width = limit(width, Constraints.MinWidth, Constraints.MaxWidth);
    height = limit(height, Constraints.MinHeight, Constraints.MaxHeight);
    if ((width != width_ || height != height_) && OnCanResize) {
        bool resize = true;
        OnCanResize(this, width, height, resize);
        if (!resize) {
            width = width_;
            height = height_;
        }
    }
    // Ends the circle of SetBounds and AlignControls once the layout has settled.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    bool sized = width != width_ || height != height_;
    if (!windowed_ && parent_) parent_->Invalidate();  // where it was
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // A move made by ApplyAnchors must not become the new reference, or the halved differences
    // would add up rounding errors over many resizes.
    if (!anchoring_) UpdateAnchorRules();
    BoundsChanged();
    Invalidate();
    // Sent only for a new size, after the fields are set, so that handlers read the new values.
    if (sized) Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    RequestAlign();
}

// Records bounds without calling BoundsChanged, so nothing goes back to the toolkit window.
// Constraints, anchor rules and the parent's alignment are left alone too; WM_SIZE still goes out
// for a new size, so a windowed control aligns its children.
void TControl::UpdateBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    bool sized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (sized) Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

// Setting the present bounds again runs them through the new limits; if they fit, SetBounds stops
// there.
void TControl::ConstraintsChanged() { SetBounds(left_, top_, width_, height_); }

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    RequestAlign();
    if (follower_ && !Destroying()) follower_->FollowedChanged(this);
}

void TControl::SetMargins(const TMargins& margins) {
    margins_ = margins;
    if (alignWithMargins_) RequestAlign();
}

void TControl::SetAlignWithMargins(bool value) {
    if (value == alignWithMargins_) return;
    alignWithMargins_ = value;
    RequestAlign();
}

void TControl::SetAnchors(TAnchors anchors) {
    // The mask drops bits that are no anchor. The present place then becomes the reference for the
    // new anchors.
    anchors_ = anchors & (akLeft | akTop | akRight | akBottom);
    UpdateAnchorRules();
}

// Records the bounds and the parent's client size that belong together; ApplyAnchors measures from
// this pair. Without a parent only the bounds are taken, and SetParent calls this again when one
// comes.
void TControl::UpdateAnchorRules() {
    anchorBounds_ = BoundsRect();
    if (parent_) {
        RECT client = parent_->ClientRect();
        anchorParentWidth_ = client.right - client.left;
        anchorParentHeight_ = client.bottom - client.top;
    }
}

// The differences are taken from the recorded parent size, not from the last one, so shrinking the
// parent and growing it back restores the place exactly. Aligned controls are left to
// AlignControls.
void TControl::ApplyAnchors(int parentWidth, int parentHeight) {
    if (align_ != alNone) return;
    // With left edge 10, width 80 and a parent grown from 200 to 260, delta is 60. Both anchors
    // give width 140, the far one alone gives position 70, neither gives position 40, and the near
    // one alone changes nothing.
    auto place = [](bool nearSide, bool farSide, LONG nearEdge, LONG farEdge, int delta, int& position, int& size) {
        size = static_cast<int>(farEdge - nearEdge);
        position = static_cast<int>(nearEdge);
        if (nearSide && farSide)
            size += delta;  // both edges keep their distance
        else if (farSide)
            position += delta;  // follows the far edge
        else if (!nearSide)
            position += delta / 2;  // keeps its place in the middle
    };
    int left, width, top, height;
    place(anchors_ & akLeft, anchors_ & akRight, anchorBounds_.left, anchorBounds_.right,
          parentWidth - anchorParentWidth_, left, width);
    place(anchors_ & akTop, anchors_ & akBottom, anchorBounds_.top, anchorBounds_.bottom,
          parentHeight - anchorParentHeight_, top, height);
    anchoring_ = true;
    SetBounds(left, top, width, height);
    anchoring_ = false;
}

// A parent that is aligning already is the one moving this control, and one being destroyed is
// giving up its children; neither should start a layout.
void TControl::RequestAlign() {
    if (parent_ && !parent_->aligning_ && !parent_->Destroying()) parent_->AlignControls();
}

void TControl::SetColor(TColor color) {
    // Cleared even if the color is the same: a color set explicitly no longer follows the
    // parent's.
    parentColor_ = false;
    if (color == color_) return;
    color_ = color;
    ColorChanged();
}

// Calling this with true again fetches the parent's present color, which is how
// TWinControl::ColorChanged passes a change down.
void TControl::SetParentColor(bool value) {
    parentColor_ = value;
    if (value && parent_ && parent_->Color() != color_) {
        color_ = parent_->Color();
        ColorChanged();
    }
}

void TControl::SetParentFont(bool value) {
    parentFont_ = value;
    if (value && parent_) Font.Assign(parent_->Font);
}

void TControl::FontChanged() { Invalidate(); }

void TControl::SetVisible(bool value) {
    if (value == visible_) return;
    visible_ = value;
    if (parent_) {
        // Asks the parent directly, because Invalidate does nothing once visible_ is false and the
        // hidden control would stay on the screen.
        parent_->Invalidate();
        RequestAlign();
    }
    if (follower_ && !Destroying()) follower_->FollowedChanged(this);
}

void TControl::SetEnabled(bool value) {
    enabled_ = value;
    Invalidate();
}

void TControl::SetHint(const AnsiString& hint) { hint_ = hint; }
void TControl::SetShowHint(bool value) { showHint_ = value; }
void TControl::SetText(const AnsiString& text) {
    text_ = text;
    Invalidate();
}

// Delivers the message at once and returns its Result, which is 0 unless a handler sets it.
LRESULT TControl::Perform(UINT message, WPARAM wParam, LPARAM lParam) {
    TMessage m{message, wParam, lParam, 0};
    if (WindowProc)
        WindowProc(m);
    else
        WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& message) { Dispatch(message); }

void TControl::Dispatch(TMessage& message) {
    int x = SignedLow(message.LParam), y = SignedHigh(message.LParam);
    // Only the mouse messages carry keys; asking for Alt is a round trip to
    // the window system, which every other message would pay for nothing.
    TShiftState shift = IsMouseMessage(message.Msg) ? KeysToShiftState(message.WParam) : 0;
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
        // Arms the click for a left press on a control that has ClickEvents; the release decides
        // whether it happens.
        clicked_ = ClickEvents;
        MouseDown(mbLeft, shift, x, y);
        break;
    case WM_RBUTTONDOWN: MouseDown(mbRight, shift, x, y); break;
    case WM_MBUTTONDOWN: MouseDown(mbMiddle, shift, x, y); break;
    // Does not arm clicked_, so the release that ends a double click raises no further Click.
    case WM_LBUTTONDBLCLK:
        DblClick();
        MouseDown(mbLeft, shift | ssDouble, x, y);
        break;
    case WM_RBUTTONDBLCLK: MouseDown(mbRight, shift | ssDouble, x, y); break;
    case WM_MBUTTONDBLCLK: MouseDown(mbMiddle, shift | ssDouble, x, y); break;
    case WM_LBUTTONUP: {
        bool click = clicked_;
        // Disarmed before the handlers run, so that messages they cause cannot click a second
        // time.
        clicked_ = false;
        MouseUp(mbLeft, shift, x, y);
        // The right and bottom edges are outside: in a control 75 wide, a release at x 74 clicks
        // and one at 75 does not.
        if (click && x >= 0 && y >= 0 && x < width_ && y < height_) Click();
        break;
    }
    case WM_RBUTTONUP: MouseUp(mbRight, shift, x, y); break;
    case WM_MBUTTONUP: MouseUp(mbMiddle, shift, x, y); break;
    case WM_MOUSEMOVE: MouseMove(shift, x, y); break;
    case CM_MOUSEENTER:
        // The parent hears of it too; only the control itself raises its event.
        if (parent_) parent_->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(this));
        if (message.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
        break;
    case CM_MOUSELEAVE:
        if (parent_) parent_->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(this));
        if (message.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
        break;
    case WM_SIZE: Resize(); break;
    default: break;
    }
}

void TControl::Invalidate() {
    // Without a window of its own the control can only have the whole parent repainted.
    if (parent_ && visible_) parent_->Invalidate();
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}
void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}
void TControl::Resize() {
    if (OnResize) OnResize(this);
}

// ---- TWinControl ---------------------------------------------------------------

namespace {
// The graphic control that had the last button press, so that the release
// reaches it even off its bounds.
TControl* captureControl = nullptr;
}  // namespace

TWinControl::TWinControl(TComponent* owner) : TControl(owner) { windowed_ = true; }

TWinControl::~TWinControl() {
    // Marks the control first, so that children leaving it request no alignment.
    BeginDestruction();
    // Children go first, so that no toolkit window is freed by its parent's.
    while (!controls_.empty()) delete controls_.back();
    // The handle was made for the widget, so it goes before the widget does.
    if (handle_) DestroyWindowHandle(handle_);
    handle_ = 0;
    if (widget_) qtbackend::DestroyWidget(widget_);
    widget_ = nullptr;
}

// If this control has no window yet, nothing is made here; Widget creates the windows of the
// children later.
void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    control->parent_ = this;
    if (control->IsWindowed() && widget_) {
        auto* child = static_cast<TWinControl*>(control);
        qtbackend::SetWidgetParent(child->Widget(), widget_);
        // The child may have had its window before, so its place and visibility are sent again
        // after the change of parent.
        child->BoundsChanged();
        qtbackend::SetWidgetVisible(child->widget_, child->Displayed());
    }
    ControlListChange(control, true);
}

// Dropping the capture keeps a later release from going to a control that is gone. The control may
// be in the middle of its destructor here, so overrides of ControlListChange must not use it as
// its derived type when it is removed.
void TWinControl::RemoveControl(TControl* control) {
    if (captureControl == control) captureControl = nullptr;
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it != controls_.end()) controls_.erase(it);
    control->parent_ = nullptr;
    ControlListChange(control, false);
}

// Makes the toolkit window on first need, the parent's before it, and then sends what the setters
// could only store until now.
NativeWindow* TWinControl::Widget() {
    if (!widget_) {
        if (Parent()) Parent()->Widget();
        CreateWidget();
        qtbackend::SetWidgetParent(widget_, Parent() ? Parent()->widget_ : nullptr);
        BoundsChanged();
        qtbackend::SetWidgetEnabled(widget_, Enabled());
        qtbackend::SetWidgetFocusable(widget_, tabStop_);
        if (!Text().IsEmpty()) qtbackend::SetWidgetText(widget_, Utf8(Text()));
        qtbackend::SetWidgetToolTip(widget_, Utf8(EffectiveHint()));
        FontChanged();
        for (TControl* child : controls_)
            if (child->IsWindowed()) static_cast<TWinControl*>(child)->Widget();
        // A new window has the default cursor; without the reset UpdateCursor could take the
        // wanted cursor as already shown.
        shownCursor_ = crDefault;
        UpdateCursor();
        // Comes last, so that the window appears with its size, font and children in place.
        qtbackend::SetWidgetVisible(widget_, Displayed());
    }
    return widget_;
}

void TWinControl::CreateWidget() { widget_ = qtbackend::CreateWidget(this, false); }

HWND TWinControl::Handle() {
    if (!handle_) {
        Widget();
        // The lambda captures nothing and so can serve as a plain function; the control travels as
        // the self pointer. Messages sent to the handle thus enter at Perform like the others.
        auto procedure = [](void* self, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            return static_cast<TWinControl*>(self)->Perform(message, wParam, lParam);
        };
        handle_ = CreateWindowHandle({procedure, this}, widget_);
    }
    return handle_;
}

void TWinControl::BoundsChanged() {
    if (widget_) qtbackend::SetWidgetGeometry(widget_, left_, top_, width_, height_);
}

void TWinControl::ColorChanged() {
    for (TControl* child : controls_)
        if (child->ParentColor()) child->SetParentColor(true);
    Invalidate();
}

void TWinControl::FontChanged() {
    if (widget_) qtbackend::SetWidgetFont(widget_, Font.Name().str(), Font.Size(), Font.Style());
    for (TControl* child : controls_)
        if (child->ParentFont()) child->SetParentFont(true);
    Invalidate();
}

void TWinControl::SetVisible(bool value) {
    // The base call has the parent align first, so a window being shown is already in its place.
    TControl::SetVisible(value);
    if (widget_) qtbackend::SetWidgetVisible(widget_, Displayed());
}

void TWinControl::CursorChanged() { UpdateCursor(); }

// The window wears the cursor of the graphic child under the mouse, or its own if that child has
// crDefault. This runs on every mouse move, so shownCursor_ spares the backend repeated calls.
void TWinControl::UpdateCursor() {
    TControl* over =
        mouseControl && mouseControl->Parent() == this && !mouseControl->IsWindowed() ? mouseControl : nullptr;
    TCursor cursor = over && over->Cursor() != crDefault ? over->Cursor() : Cursor();
    if (!widget_ || cursor == shownCursor_) return;
    shownCursor_ = cursor;
    qtbackend::SetWidgetCursor(widget_, cursor);
}

void TWinControl::SetEnabled(bool value) {
    TControl::SetEnabled(value);
    if (widget_) qtbackend::SetWidgetEnabled(widget_, value);
}

void TWinControl::SetText(const AnsiString& text) {
    TControl::SetText(text);
    if (widget_) qtbackend::SetWidgetText(widget_, Utf8(text));
}

void TWinControl::Invalidate() {
    if (widget_) qtbackend::InvalidateWidget(widget_);
}

void TWinControl::SetDoubleBuffered(bool value) { doubleBuffered_ = value; }

void TWinControl::SetTabStop(bool value) {
    tabStop_ = value;
    if (widget_) qtbackend::SetWidgetFocusable(widget_, value);
}

void TWinControl::SetFocus() { qtbackend::FocusWidget(Widget()); }
bool TWinControl::Focused() const { return widget_ && qtbackend::WidgetHasFocus(widget_); }

RECT TWinControl::ClientRect() const { return {0, 0, width_, height_}; }

TControl* TWinControl::GraphicControlAt(int x, int y) const {
    // Searches from the back, because PaintControls paints later controls over earlier ones and
    // the topmost should get the mouse. Disabled controls are passed over, which leaves the mouse
    // to whatever lies beneath them.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (c->IsWindowed() || !c->Displayed() || !c->Enabled()) continue;
        if (x >= c->Left() && y >= c->Top() && x < c->Left() + c->Width() && y < c->Top() + c->Height()) return c;
    }
    return nullptr;
}

namespace {

// Where a control lies along the side it is aligned to, the nearest first.
int PlaceAlong(const TControl* c, TAlign kind) {
    switch (kind) {
    case alTop: return c->Top();
    // Negated so that the control closest to the far edge sorts first: a Top of 300 gives -300 and
    // comes before 250 with -250.
    case alBottom: return -c->Top();
    case alLeft: return c->Left();
    case alRight: return -c->Left();
    default: return 0;
    }
}

}  // namespace

// Cuts the aligned children off the free rectangle one by one, then moves the anchored ones. The
// flag keeps the SetBounds calls made here from starting the layout again.
void TWinControl::AlignControls() {
    if (aligning_) return;
    aligning_ = true;
    RECT rest = ClientRect();
    AdjustClientRect(rest);
    auto place = [&rest](TControl* c, TAlign kind) {
        TMargins m = c->AlignWithMargins() ? c->Margins() : TMargins{0, 0, 0, 0};
        int restWidth = static_cast<int>(rest.right - rest.left), restHeight = static_cast<int>(rest.bottom - rest.top);
        int outerWidth = restWidth - m.Left - m.Right, outerHeight = restHeight - m.Top - m.Bottom;
        switch (kind) {
        case alTop:
            c->SetBounds(rest.left + m.Left, rest.top + m.Top, outerWidth, c->Height());
            // Reads the height after SetBounds, since constraints or OnCanResize may have given
            // the control another size than asked for.
            rest.top += c->Height() + m.Top + m.Bottom;
            break;
        case alBottom:
            c->SetBounds(rest.left + m.Left, rest.bottom - m.Bottom - c->Height(), outerWidth, c->Height());
            rest.bottom -= c->Height() + m.Top + m.Bottom;
            break;
        case alLeft:
            c->SetBounds(rest.left + m.Left, rest.top + m.Top, c->Width(), outerHeight);
            rest.left += c->Width() + m.Left + m.Right;
            break;
        case alRight:
            c->SetBounds(rest.right - m.Right - c->Width(), rest.top + m.Top, c->Width(), outerHeight);
            rest.right -= c->Width() + m.Left + m.Right;
            break;
        // Takes nothing off the rectangle, so several alClient controls lie over one another.
        default: c->SetBounds(rest.left + m.Left, rest.top + m.Top, outerWidth, outerHeight); break;
        }
    };
    // The order decides who gets the corners: top and bottom span the full width, left and right
    // fit between them, and alClient gets what is left. In 200 by 100, an alTop of height 20 and
    // an alLeft of width 50 leave 150 by 80 at (50, 20).
    for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        TControl* only = nullptr;
        int count = 0;
        for (TControl* c : controls_)
            if (c->Align() == kind && c->Displayed()) {
                only = c;
                ++count;
            }
        // One control of a side needs no order (and allocates nothing).
        if (count == 1) place(only, kind);
        if (count <= 1) continue;
        std::vector<TControl*> sorted, group;
        for (TControl* c : controls_)
            if (c->Align() == kind && c->Displayed()) sorted.push_back(c);
        // Sorts by the present position, so moving a control past its neighbour changes their
        // order; equal positions keep the order of insertion.
        std::stable_sort(sorted.begin(), sorted.end(), [kind](const TControl* a, const TControl* b) {
            return PlaceAlong(a, kind) < PlaceAlong(b, kind);
        });
        // A follower sits between the control it follows and the rest,
        // wherever it was before.
        auto inGroup = [&](const TControl* c) {
            return c && std::find(sorted.begin(), sorted.end(), c) != sorted.end();
        };
        // Starts at controls that follow none in this list and appends the chain of followers
        // behind them. Sorted as A, C, B with B following A, the result is A, B, C. The search in
        // group also ends the walk if a control is already there.
        for (TControl* c : sorted) {
            if (inGroup(c->followed_)) continue;
            for (TControl* next = c; next && std::find(group.begin(), group.end(), next) == group.end();
                 next = inGroup(next->follower_) ? next->follower_ : nullptr)
                group.push_back(next);
        }
        for (TControl* c : group) place(c, kind);
    }
    // Measured against the full client area, not what alignment left over, since UpdateAnchorRules
    // records that same size. Controls anchored left and top only keep their place and are
    // skipped.
    RECT client = ClientRect();
    for (TControl* c : controls_)
        if (c->Align() == alNone && c->Anchors() != (akLeft | akTop))
            c->ApplyAnchors(static_cast<int>(client.right - client.left), static_cast<int>(client.bottom - client.top));
    aligning_ = false;
}

void TWinControl::WndProc(TMessage& message) {
    if (IsMouseMessage(message.Msg)) {
        if (message.Msg == WM_MOUSEMOVE) {
            // The hover is settled before routing and ignores the capture, so enter and leave
            // follow the real position even during a drag.
            TControl* over = GraphicControlAt(SignedLow(message.LParam), SignedHigh(message.LParam));
            SetMouseControl(over ? over : this);
            UpdateCursor();
        }
        if (RouteMouseToControl(message)) return;
    }
    TControl::WndProc(message);
}

// Returns false if no graphic child takes the message, which this control then handles itself.
bool TWinControl::RouteMouseToControl(TMessage& message) {
    int x = SignedLow(message.LParam), y = SignedHigh(message.LParam);
    TControl* target = captureControl && captureControl->Parent() == this ? captureControl : GraphicControlAt(x, y);
    if (!target) return false;
    bool press = message.Msg == WM_LBUTTONDOWN || message.Msg == WM_RBUTTONDOWN || message.Msg == WM_MBUTTONDOWN ||
                 message.Msg == WM_LBUTTONDBLCLK || message.Msg == WM_RBUTTONDBLCLK || message.Msg == WM_MBUTTONDBLCLK;
    bool release = message.Msg == WM_LBUTTONUP || message.Msg == WM_RBUTTONUP || message.Msg == WM_MBUTTONUP;
    if (press) captureControl = target;
    // With several buttons down, the capture lasts until the release that leaves none held. It is
    // dropped before the message goes out, because the handler may free the target.
    if (release && (message.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0) captureControl = nullptr;
    // Translates to the child's own coordinates: (30, 40) becomes (10, 5) for a child at (20, 35).
    // During a capture the result can be negative.
    message.Result = target->Perform(message.Msg, message.WParam, MAKELPARAM(x - target->Left(), y - target->Top()));
    return true;
}

// Clears the hover only if it belongs to this window or a graphic child on it; if the mouse has
// already entered another window, that one's hover stays.
void TWinControl::MouseLeftWindow() {
    if (mouseControl == this || (mouseControl && mouseControl->Parent() == this && !mouseControl->IsWindowed()))
        SetMouseControl(nullptr);
}

void TWinControl::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_SIZE:
        // Children are aligned before the resize event, so its handler finds them in their new
        // places.
        AlignControls();
        TControl::Dispatch(message);
        break;
    case WM_PAINT:
        // The device context comes in the message, as on Windows.
        if (HDC dc = static_cast<HDC>(message.WParam)) {
            // The background goes first, then the control's own drawing, then the graphic children
            // on top. Sent through Perform, so that WindowProc can take over the erasing.
            Perform(WM_ERASEBKGND, dc, 0);
            PaintWindow(dc);
            PaintControls(dc);
        }
        break;
    case WM_ERASEBKGND:
        FillSolidRect(static_cast<HDC>(message.WParam), ClientRect(), ColorToRGB(Color()));
        // By the convention of Windows, a result other than 0 says the background has been erased.
        message.Result = 1;
        break;
    case WM_KEYDOWN: {
        WORD key = static_cast<WORD>(message.WParam);
        KeyDown(key, qtbackend::KeyboardShiftState());
        break;
    }
    case WM_KEYUP: {
        WORD key = static_cast<WORD>(message.WParam);
        KeyUp(key, qtbackend::KeyboardShiftState());
        break;
    }
    case WM_CHAR: {
        char key = static_cast<char>(message.WParam & 0xFF);
        KeyPress(key);
        break;
    }
    case WM_SETFOCUS:
        if (OnEnter) OnEnter(this);
        break;
    case WM_KILLFOCUS:
        if (OnExit) OnExit(this);
        break;
    default: TControl::Dispatch(message); break;
    }
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintControls(HDC dc) {
    for (TControl* c : controls_) {
        if (c->IsWindowed() || !c->Displayed() || c->Width() <= 0 || c->Height() <= 0) continue;
        // The offset and the clipping below add to what the context already has, so its state must
        // be restored before the next child; otherwise the children would drift and be cut off.
        TSavedDC saved(dc);
        // Moves the origin, so that the child paints from (0, 0) whatever its place in the parent.
        OffsetViewportOrgEx(dc, c->Left(), c->Top(), nullptr);
        IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
        c->Perform(WM_PAINT, dc, 0);
    }
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TWinControl::KeyUp(WORD& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}
void TWinControl::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

// ---- TGraphicControl and TCustomControl --------------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

TGraphicControl::~TGraphicControl() {
    if (captureControl == this) captureControl = nullptr;
}

void TGraphicControl::WndProc(TMessage& message) {
    if (message.Msg != WM_PAINT) return TControl::WndProc(message);
    // The canvas has the device context only for the length of this call, including Paint, which
    // Dispatch reaches from here.
    TCanvasLoan loan(canvas_, static_cast<HDC>(message.WParam));
    TControl::WndProc(message);
}

void TGraphicControl::Dispatch(TMessage& message) {
    if (message.Msg == WM_PAINT) {
        Paint();
        return;
    }
    TControl::Dispatch(message);
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

void TCustomControl::PaintWindow(HDC dc) {
    // The loan ends with this method, before PaintControls draws the graphic children on the same
    // context.
    TCanvasLoan loan(canvas_, dc);
    Paint();
}
