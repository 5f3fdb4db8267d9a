/*
 * Keeps a bar attached to a neighbouring control and turns mouse input into that control's size or
 * its collapsed state. Changes of the control arrive through FollowedChanged and lead to Follow,
 * which copies its parent, side and visibility to the bar and then applies the snapped state. A
 * press either arms the button or starts a drag; moves resize the control within MaxControlSize,
 * and the release toggles the snap or ends the drag. The bar does not own the control:
 * FollowedFreed drops the pointer when the control goes first.
 */
#include "platform/vcl/dnSplitter.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/vcl/Forms.h"

namespace {

constexpr int DefaultButtonLength = 50;

bool IsSide(TAlign align) { return align == alLeft || align == alRight || align == alTop || align == alBottom; }

void Fill(TCanvas* canvas, const RECT& rect, TColor color) {
    canvas->Brush.Color = color;
    canvas->FillRect(rect);
}

}  // namespace

TdnSplitter::TdnSplitter(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, size_, 100);
    SetParentColor(true);
}

TdnSplitter::~TdnSplitter() {
    // A drag still under way has set the cursor of the whole screen, which would outlive the bar.
    EndDrag();
    // Nothing could bring a collapsed control back once its bar is gone.
    if (alignControl_ && !alignControl_->Destroying()) alignControl_->SetCollapsed(false);
    alignControl_ = nullptr;
}

void TdnSplitter::SetSize(int size) {
    size_ = size < 1 ? 1 : size;
    // Passes the old bounds on purpose: the override of SetBounds replaces the one across the bar
    // with the new size_.
    SetBounds(Left(), Top(), Width(), Height());
}

void TdnSplitter::SetBounds(int left, int top, int width, int height) {
    if (Align() == alLeft || Align() == alRight) width = size_;
    if (Align() == alTop || Align() == alBottom) height = size_;
    TCustomControl::SetBounds(left, top, width, height);
}

// Calls the base SetBounds because the override would still go by the old side. A left bar of 6 by
// 200 that moves to the top becomes 6 by 6 here before the base class aligns it.
void TdnSplitter::SetAlign(TAlign align) {
    if (align == alLeft || align == alRight) TCustomControl::SetBounds(Left(), Top(), size_, Height());
    if (align == alTop || align == alBottom) TCustomControl::SetBounds(Left(), Top(), Width(), size_);
    TCustomControl::SetAlign(align);
}

// Without a control or a side the value is only remembered; Follow applies it once there is one.
void TdnSplitter::SetIsSnapped(bool value) {
    snapped_ = value;
    ApplySnap();
    Invalidate();
}

void TdnSplitter::SetAlignControl(TControl* control) {
    // The bar cannot resize itself.
    if (control == this) return;
    if (control != alignControl_) {
        if (alignControl_) {
            // The old control is released uncollapsed, since this bar will no longer bring it
            // back. Its follower is cleared only if it is still this bar, so that another bar
            // which has taken over keeps its place.
            alignControl_->SetCollapsed(false);
            if (alignControl_->Follower() == this) alignControl_->SetFollower(nullptr);
        }
        // Set before SetFollower, so that a notification from the new control already passes the
        // test in FollowedChanged.
        alignControl_ = control;
        if (control) control->SetFollower(this);
    }
    Follow();
}

void TdnSplitter::FollowedChanged(TControl* followed) {
    if (followed == alignControl_) Follow();
}

void TdnSplitter::FollowedFreed(TControl* followed) {
    if (followed != alignControl_) return;
    // Cleared first, so that nothing called from here on reaches the control being freed.
    alignControl_ = nullptr;
    EndDrag();
    SetVisible(false);
}

// The order matters: ApplySnap and BarCursor both read the bar's alignment, so it is copied before
// they run. A control that loses its side is uncollapsed while snapped_ stays set, and collapses
// again when it regains one.
void TdnSplitter::Follow() {
    TControl* control = alignControl_;
    if (!control || Destroying()) return;
    if (control->Parent() != Parent()) SetParent(control->Parent());
    bool side = IsSide(control->Align());
    SetAlign(side ? control->Align() : alNone);
    SetVisible(side && control->Visible());
    ApplySnap();
    SetCursor(BarCursor());
}

// The button's cursor wins even where dragging is not allowed.
TCursor TdnSplitter::BarCursor() const { return hot_ ? ButtonCursor : CanDrag() ? DragCursor() : crDefault; }

void TdnSplitter::ApplySnap() {
    if (alignControl_) alignControl_->SetCollapsed(snapped_ && HasSide());
}

bool TdnSplitter::HasSide() const { return IsSide(Align()); }

bool TdnSplitter::CanDrag() const { return AllowDrag && Enabled() && alignControl_ && HasSide(); }

// Works along the bar in 64 bits, so that the percentage product and the added ButtonPosition
// cannot overflow. For a bar 300 long, a centred button of 25 percent at position 0 is 75 long and
// runs from 112 to 187. From the right or bottom end, a positive ButtonPosition moves the button
// inwards.
RECT TdnSplitter::ButtonRect() const {
    if (!ButtonVisible || !HasSide()) return {};
    std::int64_t length = Vertical() ? Height() : Width();
    int thickness = Vertical() ? Width() : Height();
    std::int64_t button = ButtonWidth <= 0                   ? DefaultButtonLength
                          : ButtonWidthType == btwPercentage ? length * std::min(ButtonWidth, 100) / 100
                                                             : ButtonWidth;
    button = std::min(button, length);
    if (button <= 0 || thickness <= 0) return {};
    std::int64_t start = ButtonAlign == baCenter        ? (length - button) / 2 + ButtonPosition
                         : ButtonAlign == baRightBottom ? length - button - ButtonPosition
                                                        : ButtonPosition;
    // Any position is pulled back so that the whole button stays on the bar; button is at most
    // length here, which keeps the clamp's bounds in order.
    auto from = static_cast<LONG>(std::clamp<std::int64_t>(start, 0, length - button));
    auto to = static_cast<LONG>(from + button);
    return Vertical() ? RECT{0, from, thickness, to} : RECT{from, 0, to, thickness};
}

TColor TdnSplitter::HighlightColor() const {
    if (!AutoHighlightColor) return ButtonHighlightColor;
    COLORREF c = ColorToRGB(ButtonColor);
    // Moves a channel half of its way to 255, rounded down: 192 becomes 223, and 255 stays.
    auto lighter = [&](int shift) {
        int channel = static_cast<int>((c >> shift) & 0xFF);
        return static_cast<TColor>(channel + (255 - channel) / 2) << shift;
    };
    return lighter(0) | lighter(8) | lighter(16);
}

bool TdnSplitter::OverButton(int x, int y) const {
    RECT b = ButtonRect();
    // The empty rectangle of a hidden button contains no point, so no separate test is needed.
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

void TdnSplitter::Dispatch(TMessage& message) {
    if (message.Msg == CM_MOUSELEAVE && message.LParam == 0 && hot_) {
        hot_ = false;
        Invalidate();
    }
    TCustomControl::Dispatch(message);
}

void TdnSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !Enabled()) return;
    if (OverButton(x, y)) {
        // Only arms the button; MouseUp toggles the snap if the pointer is still on it, so sliding
        // off cancels the click.
        pressedOnButton_ = true;
        return;
    }
    if (!CanDrag()) return;
    if (snapped_) {
        // A drag of a snapped bar grows the control from nothing.
        snapped_ = false;
        // The size goes to 0 before ApplySnap lifts the collapse, otherwise the control would
        // spring back to its former size.
        if (Vertical())
            alignControl_->SetWidth(0);
        else
            alignControl_->SetHeight(0);
        ApplySnap();
        Invalidate();
    }
    dragging_ = true;
    startX_ = x;
    startY_ = y;
    // The bar's cursor stays while the pointer runs ahead of a bar held at
    // its limit.
    if (Screen) Screen->SetCursor(DragCursor());
}

void TdnSplitter::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (dragging_) {
        if (!(shift & ssLeft) || !alignControl_) return;
        // The bar moves with the control's edge, so the start stays under the
        // pointer until the bar reaches a limit.
        std::int64_t delta = Vertical() ? x - startX_ : y - startY_;
        // A control at the right or bottom grows when the pointer moves towards the start. Grabbed
        // at x 2 and moved to 7, a left control 100 wide becomes 105, a right one 95.
        if (Align() == alRight || Align() == alBottom) delta = -delta;
        std::int64_t current = Vertical() ? alignControl_->Width() : alignControl_->Height();
        int wanted = static_cast<int>(std::clamp<std::int64_t>(current + delta, 0, MaxControlSize()));
        if (Vertical())
            alignControl_->SetWidth(wanted);
        else
            alignControl_->SetHeight(wanted);
        return;
    }
    bool over = OverButton(x, y);
    if (over != hot_) {
        hot_ = over;
        Invalidate();
    }
    SetCursor(BarCursor());
}

void TdnSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft) return;
    if (pressedOnButton_) {
        pressedOnButton_ = false;
        if (OverButton(x, y) && Enabled()) {
            // The bar jumps away from the pointer; the next move over the
            // button lights it again.
            hot_ = false;
            SetIsSnapped(!snapped_);
        }
    }
    // Also reached after a button click, where no drag is running and the call does nothing.
    EndDrag();
}

void TdnSplitter::EndDrag() {
    if (!dragging_) return;
    dragging_ = false;
    if (Screen) Screen->SetCursor(crDefault);
}

// The bar is itself one of the parent's controls on this axis, so the loop takes off its thickness
// too. In a client area 400 wide with a bar of 6 and another side control of 100, without margins,
// the result is 294. Without a parent there is no limit.
int TdnSplitter::MaxControlSize() const {
    TWinControl* parent = alignControl_ ? alignControl_->Parent() : nullptr;
    if (!parent) return INT_MAX;
    RECT room = parent->ClientRect();
    parent->AdjustClientRect(room);
    bool vertical = Vertical();
    auto extent = [vertical](const TControl* c) -> std::int64_t {
        TMargins m = c->AlignWithMargins() ? c->Margins() : TMargins{0, 0, 0, 0};
        return vertical ? std::int64_t{c->Width()} + m.Left + m.Right : std::int64_t{c->Height()} + m.Top + m.Bottom;
    };
    std::int64_t space = vertical ? room.right - room.left : room.bottom - room.top;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == alignControl_ || !c->Displayed()) continue;
        TAlign a = c->Align();
        if (vertical ? (a == alLeft || a == alRight) : (a == alTop || a == alBottom)) space -= extent(c);
    }
    // The control's own size is what is being sought, so only its margins are taken off.
    if (alignControl_->AlignWithMargins()) {
        TMargins m = alignControl_->Margins();
        space -= vertical ? m.Left + m.Right : m.Top + m.Bottom;
    }
    return static_cast<int>(std::clamp<std::int64_t>(space, 0, INT_MAX));
}

void TdnSplitter::Paint() {
    TCanvas* canvas = Canvas();
    Fill(canvas, ClientRect(), Color());
    RECT b = ButtonRect();
    if (b.right <= b.left || b.bottom <= b.top) return;
    Fill(canvas, b, hot_ ? HighlightColor() : ButtonColor);

    // Along the bar u, across it v; the picture is the same for both
    // orientations.
    bool vertical = Vertical();
    int thickness = vertical ? Width() : Height();
    int from = static_cast<int>(vertical ? b.top : b.left), to = static_cast<int>(vertical ? b.bottom : b.right);
    auto dot = [&](int u, int v, int length, TColor color) {
        RECT r = vertical ? RECT{v, u, v + 1, u + length} : RECT{u, v, u + length, v + 1};
        Fill(canvas, r, color);
    };
    // The arrows point to where the control goes: towards its side to
    // collapse it, away from it to bring it back.
    bool towardsStart = (Align() == alLeft || Align() == alTop) != snapped_;
    // An arrow is depth lines of 1, 3, 5 and so on pixels, the longest being span. A bar 6 thick
    // gives depth 4, span 7 and a first line at v 1.
    int depth = std::clamp(thickness - 2, 1, 4);
    int span = 2 * depth - 1;
    int v0 = (thickness - depth) / 2;
    auto arrow = [&](int centre) {
        for (int i = 0; i < depth; ++i) dot(centre - i, v0 + (towardsStart ? i : depth - 1 - i), 2 * i + 1, ArrowColor);
    };
    int length = to - from;
    // Room for both arrows, their margins and some grip. A button of 50 starting at 0 has arrows
    // centred on 6 and 43 and eight grip dots from 13 to 34; one shorter than 26 gets a single
    // arrow, and below 9 none.
    if (length >= 2 * span + 12) {
        int first = from + 3 + span / 2, last = to - 4 - span / 2;
        arrow(first);
        arrow(last);
        // The grip between the arrows: dots with their shadow.
        int v = std::max(0, thickness / 2 - 1);
        for (int u = first + span / 2 + 4; u + 1 < last - span / 2 - 3; u += 3) {
            dot(u, v, 1, TextureColor1);
            if (v + 1 < thickness) dot(u + 1, v + 1, 1, TextureColor2);
        }
    } else if (length >= span + 2) {
        arrow(from + length / 2);
    }
}
