#include "platform/vcl/ComCtrls.h"

#include <algorithm>
#include <string>

#include "platform/qt/Backend.h"
#include "platform/win32/CodePage.h"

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

// ---- Tool bars ---------------------------------------------------------------

namespace {

// Tool bars and lists change their texts often (a trace updates cells on
// every value), and ASCII needs no decoding.
std::string Utf8(const AnsiString& text) {
    for (char c : text.view())
        if (static_cast<unsigned char>(c) >= 0x80) return CodePageToUtf8(text.view(), AnsiCodePage);
    return text.str();
}

}  // namespace

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
    // Its clicks come from the bar's window as WM_COMMAND only.
    ClickEvents = false;
    TGraphicControl::SetBounds(0, 0, 23, 22);
}

TToolButton::~TToolButton() { DestroyNative(); }

TToolBar* TToolButton::Bar() const { return dynamic_cast<TToolBar*>(Parent()); }

void TToolButton::SetAutoSize(bool value) {
    AutoSize = value;
    if (TToolBar* bar = Bar()) bar->ArrangeButtons();
}

void TToolButton::SetParent(TWinControl* parent) {
    if (parent == Parent()) return;
    DestroyNative();
    TGraphicControl::SetParent(parent);
    if (TToolBar* bar = Bar()) {
        commandId_ = bar->NextCommandId();
        if (bar->widget_) CreateNative();
        bar->ArrangeButtons();
    }
}

void TToolButton::SetBounds(int left, int top, int width, int height) {
    TToolBar* bar = Bar();
    // A move along the bar orders the button anew; a change of its top or
    // size keeps its place.
    if ((!bar || !bar->arranging_) && (left != Left() || orderLeft_ == INT_MAX)) orderLeft_ = left;
    TGraphicControl::SetBounds(left, top, width, height);
    if (bar && !bar->arranging_) bar->ArrangeButtons();
    if (native_) qtbackend::SetToolButtonGeometry(native_, Left(), Top(), Width(), Height());
}

void TToolButton::SetText(const AnsiString& text) {
    TGraphicControl::SetText(text);
    UpdateNative();
    if (AutoSize)
        if (TToolBar* bar = Bar()) bar->ArrangeButtons();
}

void TToolButton::SetHint(const AnsiString& hint) {
    TGraphicControl::SetHint(hint);
    UpdateNative();
}

void TToolButton::SetShowHint(bool value) {
    TGraphicControl::SetShowHint(value);
    UpdateNative();
}

void TToolButton::SetVisible(bool value) {
    TGraphicControl::SetVisible(value);
    UpdateNative();
    if (TToolBar* bar = Bar()) bar->ArrangeButtons();
}

void TToolButton::SetEnabled(bool value) {
    TGraphicControl::SetEnabled(value);
    UpdateNative();
}

void TToolButton::CreateNative() {
    if (native_) return;
    native_ = qtbackend::CreateToolButton(Bar()->Widget(), commandId_);
    UpdateNative();
}

void TToolButton::DestroyNative() {
    if (native_) qtbackend::DestroyToolButton(native_);
    native_ = nullptr;
}

void TToolButton::UpdateNative() {
    TToolBar* bar = Bar();
    if (!native_ || !bar) return;
    std::string caption = Utf8(Caption());
    qtbackend::SetToolButtonText(native_, bar->ShowCaptions() ? caption : std::string(), caption);
    // Buttons show their hints when the bar does, as their ParentShowHint has it.
    bool showHint = ShowHint() || bar->ShowHint();
    qtbackend::SetToolButtonToolTip(native_, showHint ? Utf8(Hint()) : std::string());
    qtbackend::SetToolButtonEnabled(native_, Enabled());
    qtbackend::SetToolButtonVisible(native_, Visible());
    qtbackend::SetToolButtonGeometry(native_, Left(), Top(), Width(), Height());
}

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

void TToolBar::CreateWidget() {
    TWinControl::CreateWidget();
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* button = dynamic_cast<TToolButton*>(Controls(i))) button->CreateNative();
}

void TToolBar::SetShowCaptions(bool value) {
    showCaptions_ = value;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* button = dynamic_cast<TToolButton*>(Controls(i))) button->UpdateNative();
}

void TToolBar::SetShowHint(bool value) {
    TWinControl::SetShowHint(value);
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* button = dynamic_cast<TToolButton*>(Controls(i))) button->UpdateNative();
}

void TToolBar::SetButtonWidth(int value) {
    buttonWidth_ = value;
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(int value) {
    buttonHeight_ = value;
    ArrangeButtons();
}

void TToolBar::SetAutoSize(bool value) {
    AutoSize = value;
    ArrangeButtons();
}

void TToolBar::ArrangeButtons() {
    if (arranging_ || Destroying()) return;
    arranging_ = true;
    std::vector<TToolButton*> buttons;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* button = dynamic_cast<TToolButton*>(Controls(i)); button && button->Visible()) buttons.push_back(button);
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const TToolButton* a, const TToolButton* b) { return a->orderLeft_ < b->orderLeft_; });
    int x = 0;
    int bottom = 0;
    for (TToolButton* button : buttons) {
        int width = button->AutoSize ? qtbackend::ToolButtonFitWidth(Utf8(button->Caption())) : buttonWidth_;
        // A bar that does not size itself fits its buttons in, so that their
        // captions stay readable rather than cut off at its lower edge.
        int height = AutoSize ? buttonHeight_ : std::max(0, std::min(buttonHeight_, Height() - button->Top()));
        button->SetBounds(x, button->Top(), width, height);
        x += width;
        bottom = std::max(bottom, button->Top() + buttonHeight_);
    }
    arranging_ = false;
    if (AutoSize && bottom > 0 && bottom != Height()) SetHeight(bottom);
}

void TToolBar::Dispatch(TMessage& message) {
    if (message.Msg == WM_COMMAND) {
        auto id = static_cast<WORD>(LOWORD(message.WParam));
        for (int i = 0; i < ControlCount(); ++i)
            if (auto* button = dynamic_cast<TToolButton*>(Controls(i)); button && button->commandId_ == id) {
                if (button->Enabled()) button->Click();
                return;
            }
        return;
    }
    if (message.Msg == WM_SIZE) ArrangeButtons();
    TWinControl::Dispatch(message);
}

// ---- List views ----------------------------------------------------------------

void TListColumn::SetCaption(const AnsiString& caption) {
    caption_ = caption;
    if (view_) view_->ColumnChanged(this);
}

int TListColumn::Width() const {
    if (view_ && view_->widget_) return qtbackend::ListViewColumnWidth(view_->widget_, index_);
    return width_;
}

void TListColumn::SetWidth(int width) {
    width_ = std::max(width, minWidth_);
    if (view_) view_->ColumnChanged(this);
}

void TListColumn::SetMinWidth(int width) {
    minWidth_ = std::max(width, 0);
    width_ = std::max(width_, minWidth_);
    if (view_) view_->ColumnChanged(this);
}

TListColumn* TListColumns::Add() {
    columns_.push_back(std::make_unique<TListColumn>());
    TListColumn* column = columns_.back().get();
    column->view_ = view_;
    column->index_ = Count() - 1;
    view_->ColumnAdded();
    return column;
}

int TListSubItems::Add(const AnsiString& text) {
    texts_.push_back(text);
    int index = Count() - 1;
    if (item_->view_) item_->view_->CellChanged(item_->index_, index + 1, text);
    return index;
}

void TListSubItems::SetStrings(int index, const AnsiString& text) {
    if (index < 0 || index >= Count()) return;
    // A trace rewrites cells that mostly keep their text.
    if (texts_[static_cast<std::size_t>(index)] == text) return;
    texts_[static_cast<std::size_t>(index)] = text;
    if (item_->view_) item_->view_->CellChanged(item_->index_, index + 1, text);
}

TListItem::TListItem() { SubItems.item_ = this; }

void TListItem::SetCaption(const AnsiString& caption) {
    caption_ = caption;
    if (view_) view_->CellChanged(index_, 0, caption);
}

TListItem* TListItems::Add() {
    items_.push_back(std::make_unique<TListItem>());
    TListItem* item = items_.back().get();
    item->view_ = view_;
    item->index_ = Count() - 1;
    view_->ItemAdded(item);
    return item;
}

void TListItems::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
    for (int i = index; i < Count(); ++i) items_[static_cast<std::size_t>(i)]->index_ = i;
    view_->ItemDeleted(index);
}

void TListItems::Clear() {
    while (Count() > 0) Delete(Count() - 1);
}

TListView::TListView(TComponent* owner) : TWinControl(owner) {
    Columns.view_ = this;
    Items.view_ = this;
    SetColor(clWindow);
    SetBounds(0, 0, 250, 150);
}

TListView::~TListView() {
    BeginDestruction();
    // The items go before the window, which they would otherwise update.
    Items.items_.clear();
}

void TListView::CreateWidget() {
    widget_ = qtbackend::CreateListView(this, MethodOf<&TListView::CaptionEdited>(this));
    qtbackend::SetListViewColumnCount(widget_, Columns.Count());
    for (int i = 0; i < Columns.Count(); ++i) ColumnChanged(Columns.Items(i));
    for (int i = 0; i < Items.Count(); ++i) ItemAdded(Items.Item(i));
    ApplyOptions();
    if (selected_ >= 0) qtbackend::SetListViewSelectedRow(widget_, selected_);
}

void TListView::ColumnAdded() {
    if (!widget_) return;
    qtbackend::SetListViewColumnCount(widget_, Columns.Count());
    ColumnChanged(Columns.Items(Columns.Count() - 1));
    ApplyOptions();
}

void TListView::ColumnChanged(const TListColumn* column) {
    if (widget_)
        qtbackend::SetListViewColumn(widget_, column->Index(), Utf8(column->Caption()), column->width_,
                                     column->MinWidth());
}

void TListView::ItemAdded(const TListItem* item) {
    if (!widget_) return;
    qtbackend::InsertListViewRow(widget_, item->Index());
    qtbackend::SetListViewCell(widget_, item->Index(), 0, Utf8(item->Caption()));
    for (int i = 0; i < item->SubItems.Count(); ++i)
        qtbackend::SetListViewCell(widget_, item->Index(), i + 1, Utf8(item->SubItems.Strings(i)));
}

void TListView::ItemDeleted(int row) {
    if (selected_ == row) selected_ = -1;
    else if (selected_ > row) --selected_;
    if (widget_) qtbackend::DeleteListViewRow(widget_, row);
}

void TListView::CellChanged(int row, int column, const AnsiString& text) {
    if (widget_ && !Destroying()) qtbackend::SetListViewCell(widget_, row, column, Utf8(text));
}

void TListView::CaptionEdited(int row, const std::string& utf8) {
    if (row < 0 || row >= Items.Count()) return;
    Items.Item(row)->caption_ = AnsiString(Utf8ToCodePage(utf8, AnsiCodePage));
}

void TListView::SetViewStyle(TViewStyle style) {
    viewStyle_ = style;
    ApplyOptions();
}

void TListView::SetReadOnly(bool value) {
    readOnly_ = value;
    ApplyOptions();
}

void TListView::SetRowSelect(bool value) {
    rowSelect_ = value;
    ApplyOptions();
}

void TListView::ApplyOptions() {
    if (widget_) qtbackend::SetListViewOptions(widget_, viewStyle_ == vsReport, readOnly_, rowSelect_);
}

TListItem* TListView::Selected() const {
    int row = widget_ ? qtbackend::ListViewSelectedRow(widget_) : selected_;
    return row >= 0 && row < Items.Count() ? Items.Item(row) : nullptr;
}

void TListView::SetSelected(TListItem* item) {
    selected_ = item && item->ListView() == this ? item->Index() : -1;
    if (widget_) qtbackend::SetListViewSelectedRow(widget_, selected_);
}
