// A splitter bar beside a control: dragging the bar resizes that control,
// and its button, when shown, collapses the control to its side and brings
// it back.
#pragma once

#include "platform/vcl/Controls.h"

// Where the button lies along the bar.
inline constexpr std::uint8_t baLeftTop = 0;
inline constexpr std::uint8_t baCenter = 1;
inline constexpr std::uint8_t baRightBottom = 2;
// What ButtonWidth counts.
inline constexpr std::uint8_t btwPixels = 0;
inline constexpr std::uint8_t btwPercentage = 1;

class TdnSplitter : public TCustomControl {
public:
    explicit TdnSplitter(TComponent* owner);
    ~TdnSplitter() override;

    // Thickness of the bar in pixels: its width when aligned left or right,
    // its height when aligned to the top or the bottom.
    int Size() const { return size_; }
    void SetSize(int size);
    void SetBounds(int left, int top, int width, int height) override;
    // Takes its thickness across the new side first, so that it is placed
    // at it.
    void SetAlign(TAlign align);

    // Snapped: the control is collapsed and the bar lies at the control's
    // side; the button (or a drag of the bar) brings it back.
    bool IsSnapped() const { return snapped_; }
    void SetIsSnapped(bool value);

    // The look of the bar and its button; changes show at the next paint.
    // A ButtonWidth of 0 or less gives the default 50 pixels; a percentage
    // counts the bar's length.
    TCursor ButtonCursor = crDefault;
    bool ButtonVisible = false;
    std::uint8_t ButtonAlign = baLeftTop;
    int ButtonPosition = 0;
    std::uint8_t ButtonWidthType = btwPixels;
    int ButtonWidth = 0;
    // The button under the pointer takes a lighter shade of ButtonColor
    // instead of ButtonHighlightColor.
    bool AutoHighlightColor = false;
    TColor ArrowColor = clBlack;
    TColor ButtonColor = clBtnFace;
    TColor ButtonHighlightColor = clWhite;
    TColor TextureColor1 = clWhite;
    TColor TextureColor2 = clGray;
    bool AllowDrag = true;

    // The control that the bar resizes. The bar follows it: it takes the
    // control's parent and alignment, and shows while the control is shown
    // and aligned to a side.
    TControl* AlignControl() const { return alignControl_; }
    void SetAlignControl(TControl* control);

    // The layer's own: where the button lies on the bar, in client
    // coordinates; empty when it is not shown.
    RECT ButtonRect() const;
    // The colour the button takes under the pointer.
    TColor HighlightColor() const;

    void Dispatch(TMessage& message) override;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint() override;
    void FollowedChanged(TControl* followed) override;
    void FollowedFreed(TControl* followed) override;

private:
    bool HasSide() const;
    bool Vertical() const { return Align() == alLeft || Align() == alRight; }
    TCursor DragCursor() const { return Vertical() ? crHSplit : crVSplit; }
    // The cursor over the bar: the button's own while the pointer is on the button.
    TCursor BarCursor() const;
    bool CanDrag() const;
    bool OverButton(int x, int y) const;
    void Follow();
    void ApplySnap();
    // The largest size of the control that keeps the bar in the parent's
    // client area beside the other controls aligned along the same axis.
    int MaxControlSize() const;
    void EndDrag();

    TControl* alignControl_ = nullptr;
    int size_ = 6;
    bool snapped_ = false;
    bool dragging_ = false;
    bool pressedOnButton_ = false;
    bool hot_ = false;
    int startX_ = 0, startY_ = 0;
};
