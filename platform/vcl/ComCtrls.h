// Common controls: the cool bar with its bands, the tab container, the tool
// bar with its buttons, the list view.
#pragma once

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"

class TCoolBar;

// A band of a cool bar: a header (a gripper, unless the band has a fixed
// size, then its text) and one control. The bar lays its bands out anew at
// the end of an update of its bands and whenever it changes size; a change
// of these settings shows then, or at LayoutBands.
class TCoolBand {
public:
    // Thickness of the band across the bar, at least; a control that was
    // thicker when it came keeps that.
    int MinHeight = 25;
    // Length of the control along the bar, at least.
    int MinWidth = 0;
    // Length of the whole band along the bar; 0: as long as its header and
    // control need.
    int Width = 0;
    // Starts a new row; bands without it share the row of the band before.
    bool Break = true;
    // No gripper: the band keeps its length, also when it ends its row,
    // where another band stretches to the bar's end.
    bool FixedSize = false;
    // A band that is not shown hides its control, and shows it again.
    bool Visible = true;
    // Not shown while the bar is vertical.
    bool HorizontalOnly = false;
    // Drawn at the band's start, after the gripper.
    AnsiString Text;

    TWinControl* Control() const { return control_; }
    // Puts the control into the band: it becomes a child of the cool bar,
    // which places it from then on, whatever its alignment and anchors. A
    // control is in one band at a time.
    void SetControl(TWinControl* control);
    // The layer's own: where the last layout put the band in its bar; empty
    // while it is not shown.
    RECT BandRect() const { return rect_; }

private:
    friend class TCoolBands;
    friend class TCoolBar;
    TCoolBar* bar_ = nullptr;
    TWinControl* control_ = nullptr;
    // The control's size when it came: its band's length without a Width,
    // and its thickness.
    int idealWidth_ = 0, idealHeight_ = 0;
    // The band hid its control and shows it again once it is shown itself.
    bool hidControl_ = false;
    RECT rect_{};
};

class TCoolBands {
public:
    TCoolBand* Add();
    int Count() const { return static_cast<int>(bands_.size()); }
    TCoolBand* Items(int index) const { return bands_[static_cast<std::size_t>(index)].get(); }
    void BeginUpdate() { ++updating_; }
    void EndUpdate();
    int UpdateCount() const { return updating_; }

private:
    friend class TCoolBar;
    TCoolBar* bar_ = nullptr;
    std::vector<std::unique_ptr<TCoolBand>> bands_;
    int updating_ = 0;
};

// A bar of bands in rows, each band holding one control. A band without a
// break shares the row of the band before it; the last band of a row
// stretches to the bar's end unless its size is fixed, and bands shrink to
// their minimum where a row is too long. With AutoSize the bar takes the
// thickness of its rows.
class TCoolBar : public TWinControl {
public:
    explicit TCoolBar(TComponent* owner);
    ~TCoolBar() override;
    TCoolBands Bands;
    // Rows run down a horizontal bar and columns across a vertical one.
    bool Vertical() const { return vertical_; }
    void SetVertical(bool value);
    void LayoutBands();
    // The bands place the controls in them; no alignment or anchor does.
    void AlignControls() override;
    void FontChanged() override;
    // The layer's own: the length of a band's header along the bar.
    int HeaderLength(const TCoolBand* band) const;

protected:
    void PaintWindow(HDC dc) override;
    void ControlListChange(TControl* control, bool inserting) override;

private:
    bool vertical_ = false;
};

// A container with a strip of tabs along its top, one for each entry of
// Tabs; an entry's object is what its tab shows. A child whose Tag is the
// index of a tab shows only while that tab is selected (a follower with the
// control it follows); a click on a tab selects it.
class TTabControl : public TCustomControl {
public:
    explicit TTabControl(TComponent* owner);
    ~TTabControl() override;
    TStringList Tabs;
    // The selected tab; -1 while there is none. The first tab is selected
    // when tabs come.
    int TabIndex() const { return tabIndex_; }
    // An index that names no tab changes nothing.
    void SetTabIndex(int index);
    // The user selected another tab.
    TNotifyEvent OnChange;
    // Where a tab lies (the selected one stands out); empty for no tab.
    RECT TabRect(int index) const;
    // The tab at a client point, or -1.
    int IndexOfTabAt(int x, int y) const;
    // The frame under the tabs; the children share the inside of it.
    RECT DisplayRect() const;
    void AdjustClientRect(RECT& rect) const override;
    void FontChanged() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void ControlListChange(TControl* control, bool inserting) override;

private:
    void TabsChanged(TObject* sender);
    // Selects the tab and shows the controls of the tabs as it asks.
    void ShowTab(int index);
    void ShowTabControl(TControl* control);
    int StripHeight() const;
    // Every tab's TabRect, the texts measured in one go.
    std::vector<RECT> TabRects() const;
    int tabIndex_ = -1;
};

// ---- Tool bars ---------------------------------------------------------------

class TToolBar;

// A button of a tool bar. The bar's window shows it as a button of its own,
// as a native tool bar does, so the class library keeps it as a graphic
// control that the bar places in a row and whose clicks the bar reports.
class TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent* owner);
    ~TToolButton() override;

    const AnsiString& Caption() const { return Text(); }
    void SetCaption(const AnsiString& caption) { SetText(caption); }
    // Takes the width its caption needs instead of the bar's button width.
    void SetAutoSize(bool value);

    void SetParent(TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetText(const AnsiString& text) override;
    void SetHint(const AnsiString& hint) override;
    void SetShowHint(bool value) override;
    void SetVisible(bool value) override;
    void SetEnabled(bool value) override;

    // The layer's own: the button as the bar's window shows it.
    NativeToolButton* NativeButton() const { return native_; }

private:
    friend class TToolBar;
    TToolBar* Bar() const;
    void CreateNative();
    void DestroyNative();
    void UpdateNative();

    NativeToolButton* native_ = nullptr;
    WORD commandId_ = 0;
    // The Left it was given, which orders it in the bar; the bar's own
    // placing does not change it. Never given: after the others.
    int orderLeft_ = INT_MAX;
};

// A row of tool buttons along the top of its parent.
class TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent* owner);

    // The bar's window text; the bar does not show it.
    const AnsiString& Caption() const { return Text(); }
    void SetCaption(const AnsiString& caption) { SetText(caption); }
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool value);
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int value);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int value);
    // Makes the bar as high as its buttons.
    void SetAutoSize(bool value);
    void SetShowHint(bool value) override;

    // Places the buttons left to right in the order of the Left they were
    // given, each as wide as ButtonWidth or, sizing itself, as its caption
    // needs.
    void ArrangeButtons();

    void Dispatch(TMessage& message) override;

protected:
    void CreateWidget() override;

private:
    friend class TToolButton;
    WORD NextCommandId() { return ++lastCommandId_; }

    bool showCaptions_ = false;
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    bool arranging_ = false;
    WORD lastCommandId_ = 0;
};

// ---- List views ---------------------------------------------------------------

class TListView;

class TListColumn {
public:
    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);
    // The width the column has now: the user may have dragged its edge.
    int Width() const;
    void SetWidth(int width);
    // The user cannot make the column narrower.
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int width);
    int Index() const { return index_; }

private:
    friend class TListColumns;
    friend class TListView;
    TListView* view_ = nullptr;
    int index_ = 0;
    AnsiString caption_;
    int width_ = 50;
    int minWidth_ = 0;
};

class TListColumns {
public:
    TListColumn* Add();
    int Count() const { return static_cast<int>(columns_.size()); }
    TListColumn* Items(int index) const { return columns_[static_cast<std::size_t>(index)].get(); }

private:
    friend class TListView;
    TListView* view_ = nullptr;
    std::vector<std::unique_ptr<TListColumn>> columns_;
};

class TListItem;

// The texts of an item in the columns after the first.
class TListSubItems {
public:
    int Count() const { return static_cast<int>(texts_.size()); }
    int Add(const AnsiString& text);
    // The empty string for an index that names no sub-item.
    const AnsiString& Strings(int index) const;
    // An index that names no sub-item changes nothing.
    void SetStrings(int index, const AnsiString& text);

private:
    friend class TListItem;
    TListItem* item_ = nullptr;
    std::vector<AnsiString> texts_;
};

class TListItem {
public:
    TListItem();
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;

    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);
    TListSubItems SubItems;
    int Index() const { return index_; }
    TListView* ListView() const { return view_; }

private:
    friend class TListItems;
    friend class TListSubItems;
    friend class TListView;
    TListView* view_ = nullptr;
    int index_ = 0;
    AnsiString caption_;
};

class TListItems {
public:
    // Appends an item with an empty caption and no sub-items.
    TListItem* Add();
    int Count() const { return static_cast<int>(items_.size()); }
    // None for an index that names no item; Delete of one changes nothing.
    TListItem* Item(int index) const {
        return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)].get() : nullptr;
    }
    void Delete(int index);
    void Clear();

private:
    friend class TListView;
    TListView* view_ = nullptr;
    std::vector<std::unique_ptr<TListItem>> items_;
};

enum TViewStyle : std::uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };

// A list of items. In report style it shows a header and one column per
// entry of Columns: an item's caption, then its sub-items.
class TListView : public TWinControl {
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    TListColumns Columns;
    TListItems Items;

    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle style);
    // Captions cannot be edited in place.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    // A click selects and highlights the whole row, not the caption only.
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool value);
    // The item the user (or SetSelected) selected last; none when none is.
    TListItem* Selected() const;
    void SetSelected(TListItem* item);

protected:
    void CreateWidget() override;

private:
    friend class TListColumn;
    friend class TListColumns;
    friend class TListItem;
    friend class TListItems;
    friend class TListSubItems;
    void ColumnChanged(const TListColumn* column);
    void ColumnAdded();
    void CellChanged(int row, int column, const AnsiString& text);
    void ItemAdded(const TListItem* item);
    void ItemDeleted(int row);
    void ApplyOptions();
    void CaptionEdited(int row, const std::string& utf8);

    TViewStyle viewStyle_ = vsIcon;
    bool readOnly_ = false;
    bool rowSelect_ = false;
    int selected_ = -1;  // while there is no window
};
