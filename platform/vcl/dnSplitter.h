// A splitter bar beside a control: dragging the bar resizes that control.
#pragma once

#include "platform/vcl/Controls.h"

class TdnSplitter : public TCustomControl {
public:
    explicit TdnSplitter(TComponent* owner);

    // Thickness of the bar in pixels: its width when aligned left or right,
    // its height when aligned to the top or the bottom.
    int Size() const { return size_; }
    void SetSize(int size);
    void SetBounds(int left, int top, int width, int height) override;
    bool IsSnapped = false;
    std::uint16_t ButtonCursor = 0;
    bool ButtonVisible = false;
    std::uint8_t ButtonAlign = 0;
    int ButtonPosition = 0;
    std::uint8_t ButtonWidthType = 0;
    int ButtonWidth = 0;
    bool AutoHighlightColor = false;
    TColor ArrowColor = clBlack;
    TColor ButtonColor = clBtnFace;
    TColor ButtonHighlightColor = clWhite;
    TColor TextureColor1 = clWhite;
    TColor TextureColor2 = clGray;
    bool AllowDrag = true;
    // The control that the bar resizes.
    TControl* AlignControl = nullptr;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint() override;

private:
    int size_ = 6;
    bool dragging_ = false;
    int startX_ = 0, startY_ = 0;
};
