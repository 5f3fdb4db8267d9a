// The paint box element: a drawing surface on a window. It owns an
// off-screen bitmap of its control's size; on every repaint it clears the
// bitmap (when asked to), fires OnRedraw so that linked drawing elements draw
// into it, and copies it onto the control. Drawing elements reach the bitmap
// through the Bitmap value output.
#pragma once

#include "elements/window/WinVCL.h"
#include "platform/kol/Bitmap.h"

// The paint box's control: a graphic control with a companion windowed
// control, and event slots of its own that it raises after the platform has
// handled each of its messages.
class TMyPaintBox : public TGraphicControl {
public:
    explicit TMyPaintBox(TWinControl* owner);

    TWinControl* Ctrl = nullptr;
    HWND Handle() const { return handle_; }
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnPaint;
    TNotifyEvent OnEraseBkgnd;
    TNotifyEvent OnResize;

    void Dispatch(TMessage& message) override;

private:
    HWND handle_ = 0;
};

class TZEPaintBoxVCL : public TWinVCL {
public:
    explicit TZEPaintBoxVCL(TWinControl* owner);
    ~TZEPaintBoxVCL() override;

    kol::TBitmap* bitmap = nullptr;   // owned
    TMyPaintBox* PaintBox = nullptr;  // the same object as Control
    TColor ClearColor = 0;
    bool ClearOnPaint = false;
    TPointLink OnRedraw;
    TPointLink OnClick;

    void Init() override;
    // The Bitmap value output.
    void Bitmap(TData& data, std::uint16_t index);

    void PaintHandler(TObject* sender);
    void EraseHandler(TObject* sender);
    // Not EnterHandler and ExitHandler: those are the base's focus handlers.
    void BoxEnterHandler(TObject* sender);
    void BoxLeaveHandler(TObject* sender);
    void SizeHandler(TObject* sender);
    void ControlClickHandler(TObject* sender);
    void Clear();
};

// Paint box elements that have run Init; never reset.
extern std::int32_t PaintBoxCount;
