#include "platform/vcl/ComCtrls.h"

void TCoolBand::SetControl(TWinControl* control) {
    control_ = control;
    if (control && bar_) {
        control->SetParent(bar_);
        bar_->LayoutBands();
    }
}

TCoolBand* TCoolBands::Add() {
    bands_.push_back(std::make_unique<TCoolBand>());
    bands_.back()->bar_ = bar_;
    return bands_.back().get();
}

void TCoolBands::EndUpdate() {
    if (updating_ > 0 && --updating_ == 0 && bar_) bar_->LayoutBands();
}

TCoolBar::TCoolBar(TComponent* owner) : TWinControl(owner) {
    Bands.bar_ = this;
    SetBounds(0, 0, 150, 75);
}

void TCoolBar::LayoutBands() {
    if (Bands.UpdateCount() > 0) return;
    int top = 0;
    for (int i = 0; i < Bands.Count(); ++i) {
        TCoolBand* band = Bands.Items(i);
        if (!band->Visible || !band->Control()) continue;
        int height = band->Control()->Height() > band->MinHeight ? band->Control()->Height() : band->MinHeight;
        int width = band->Width > 0 ? band->Width : Width();
        band->Control()->SetBounds(0, top, width, height);
        top += height;
    }
    if (AutoSize && top > 0) SetHeight(top);
}
