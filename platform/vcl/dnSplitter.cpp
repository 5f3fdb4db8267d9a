#include "platform/vcl/dnSplitter.h"

TdnSplitter::TdnSplitter(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, size_, 100); }

void TdnSplitter::SetSize(int size) {
    size_ = size < 1 ? 1 : size;
    SetBounds(Left(), Top(), Width(), Height());
}

void TdnSplitter::SetBounds(int left, int top, int width, int height) {
    if (Align() == alLeft || Align() == alRight) width = size_;
    if (Align() == alTop || Align() == alBottom) height = size_;
    TCustomControl::SetBounds(left, top, width, height);
}

void TdnSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !AllowDrag || !Enabled() || !AlignControl) return;
    dragging_ = true;
    startX_ = x;
    startY_ = y;
}

void TdnSplitter::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (!dragging_ || !(shift & ssLeft)) return;
    int dx = x - startX_, dy = y - startY_;
    // The bar moves with the control's edge, so the start stays under the pointer.
    switch (Align()) {
    case alLeft: AlignControl->SetWidth(AlignControl->Width() + dx); break;
    case alRight: AlignControl->SetWidth(AlignControl->Width() - dx); break;
    case alTop: AlignControl->SetHeight(AlignControl->Height() + dy); break;
    case alBottom: AlignControl->SetHeight(AlignControl->Height() - dy); break;
    default: break;
    }
}

void TdnSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    if (button == mbLeft) dragging_ = false;
}

void TdnSplitter::Paint() {
    Canvas()->Brush.Color = ButtonColor;
    Canvas()->FillRect(ClientRect());
}
