// Common controls: the cool bar with its bands, the tab container.
#pragma once

#include <memory>
#include <vector>

#include "platform/vcl/Controls.h"

class TCoolBar;

class TCoolBand {
public:
    int MinHeight = 25;
    int MinWidth = 0;
    int Width = 0;
    bool Break = true;
    bool FixedSize = false;
    bool Visible = true;
    AnsiString Text;
    TWinControl* Control() const { return control_; }
    // Puts the control into the band: it becomes a child of the cool bar.
    void SetControl(TWinControl* control);

private:
    friend class TCoolBands;
    TCoolBar* bar_ = nullptr;
    TWinControl* control_ = nullptr;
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

// A bar of bands, each holding one control; bands are laid out one per row.
class TCoolBar : public TWinControl {
public:
    explicit TCoolBar(TComponent* owner);
    TCoolBands Bands;
    // Lays the bands' controls out, one band per row.
    void LayoutBands();
};

// A container with a list of tabs; each entry's object is what the tab shows.
class TTabControl : public TWinControl {
public:
    explicit TTabControl(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 289, 193); }
    TStringList Tabs;
};
