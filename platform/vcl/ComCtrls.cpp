/*
 * Implements a bar of bands, a tab container, a tool bar and a list view over GDI drawing and a Qt
 * backend. The first two paint themselves from rectangles: bands store theirs at each layout,
 * while tabs work theirs out afresh when painted or clicked. Tool buttons and list views keep
 * their state here and mirror it to native widgets, so a setter stores first and pushes the change
 * if the native side exists, and creating that side replays what was stored. Layout code calls
 * setters that can ask for layout again, so the flags aligning_ and arranging_ stop the nesting.
 */
#include "platform/vcl/ComCtrls.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/GdiScope.h"
#include "platform/qt/Backend.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Gdi.h"

namespace {

// The control's font as a device context's font; the caller deletes it.
HFONT MakeFont(const TFont& font, HDC dc) {
    LOGFONTA lf;
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    if (dpi <= 0) dpi = 96;
    // Points become pixels, rounded to the nearest by the added 36, half of 72: 8 points at 96 dpi
    // give (768 + 36) / 72 = 11. The minus sign asks GDI for a character height rather than a cell
    // height. The product is taken in 64 bits so that a huge size cannot overflow it.
    lf.lfHeight = -static_cast<LONG>((static_cast<std::int64_t>(font.Size()) * dpi + 36) / 72);
    lf.lfWeight = (font.Style() & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (font.Style() & fsItalic) ? 1 : 0;
    lf.lfUnderline = (font.Style() & fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = (font.Style() & fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Cut to leave room in lfFaceName for the terminating zero.
    std::string_view name = font.Name().view().substr(0, LF_FACESIZE - 1);
    std::copy(name.begin(), name.end(), lf.lfFaceName);
    return CreateFontIndirectA(&lf);
}

// Sizes of lines of text in one font, measured on the screen with the font
// made once; nothing while there are no fonts (no toolkit application).
class TTextMeasure {
public:
    explicit TTextMeasure(const TFont& font) : dc_(0), font_(MakeFont(font, dc_)), useFont_(dc_, font_) {}
    SIZE Size(const AnsiString& text) const {
        SIZE size{};
        if (font_) GetTextExtentPoint32A(dc_, text.c_str(), text.Length(), &size);
        return size;
    }

private:
    // The order of these members matters: the font is made for dc_, and the selection needs both.
    // They are destroyed in reverse, so the selection ends before the font and the device context
    // go.
    TWindowDC dc_;
    TGdiObject font_;
    TGdiSelection useFont_;
};

// Makes a font for each call; code that measures many strings keeps one TTextMeasure instead, as
// TabRects does.
SIZE TextSize(const TFont& font, const AnsiString& text) { return TTextMeasure(font).Size(text); }

// Draws nothing when no font can be made. The background mode and text colour are put back at the
// end, so the caller's device context keeps its own.
void DrawText(HDC dc, const TFont& font, int x, int y, const AnsiString& text) {
    TGdiObject made(MakeFont(font, dc));
    if (!made) return;
    TGdiSelection useFont(dc, made);
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF color = SetTextColor(dc, ColorToRGB(font.Color()));
    TextOutA(dc, x, y, text.c_str(), text.Length());
    SetTextColor(dc, color);
    SetBkMode(dc, mode);
}

void Fill(HDC dc, const RECT& rect, TColor color) { FillSolidRect(dc, rect, ColorToRGB(color)); }

// An edge of a raised frame: light at the top and left, dark at the bottom
// and right.
constexpr TColor EdgeLight = clWhite;
constexpr TColor EdgeDark = clGray;

constexpr int GripperLength = 10;
constexpr int FixedHeaderLength = 2;
constexpr int TextGap = 4;

// Where a band's text starts: after its gripper, or a small gap without one.
int TextStart(const TCoolBand* band) { return band->FixedSize ? FixedHeaderLength : GripperLength; }

}  // namespace

// ---- Cool bars ------------------------------------------------------------------

void TCoolBand::SetControl(TWinControl* control) {
    if (control == control_) return;
    // Only a control that the bar itself hid is shown again; one hidden by the program stays
    // hidden. The flag is cleared before the new control comes in, since LayoutBands would
    // otherwise show that one on the old control's account.
    if (control_ && hidControl_) control_->SetVisible(true);
    hidControl_ = false;
    control_ = control;
    if (!control || !bar_) return;
    // One band at a time holds a control.
    for (int i = 0; i < bar_->Bands.Count(); ++i) {
        TCoolBand* other = bar_->Bands.Items(i);
        if (other != this && other->control_ == control) {
            other->control_ = nullptr;
            other->hidControl_ = false;
        }
    }
    // The size is noted before the control joins the bar, because LayoutBands overwrites the
    // control's bounds and later layouts still need the size it came with.
    idealWidth_ = control->Width();
    idealHeight_ = control->Height();
    control->SetAlign(alNone);
    control->SetParent(bar_);
    bar_->LayoutBands();
}

TCoolBand* TCoolBands::Add() {
    // Bands are held by pointer, so the one returned stays valid as the list grows. Adding does
    // not lay out the bar; the new band gets its place at the next layout, for example from
    // SetControl or EndUpdate.
    bands_.push_back(std::make_unique<TCoolBand>());
    bands_.back()->bar_ = bar_;
    return bands_.back().get();
}

void TCoolBands::EndUpdate() {
    // Only the end of the outermost update lays out the bar. A call without a matching begin does
    // nothing, as the count stops at 0.
    if (updating_ > 0 && --updating_ == 0 && bar_) bar_->LayoutBands();
}

TCoolBar::TCoolBar(TComponent* owner) : TWinControl(owner) {
    Bands.bar_ = this;
    SetColor(clBtnFace);
    SetBounds(0, 0, 150, 75);
}

TCoolBar::~TCoolBar() {
    // From here LayoutBands returns at once, so no layout runs over bands that are being freed.
    BeginDestruction();
    // The controls outlive the bands only as children of the bar, which
    // frees them.
    Bands.bands_.clear();
}

void TCoolBar::SetVertical(bool value) {
    if (value == vertical_) return;
    vertical_ = value;
    LayoutBands();
    Invalidate();
}

void TCoolBar::AlignControls() { LayoutBands(); }

void TCoolBar::FontChanged() {
    TWinControl::FontChanged();
    LayoutBands();
}

void TCoolBar::ControlListChange(TControl* control, bool inserting) {
    // An inserted control needs nothing here, since SetControl ties it to a band and then lays out
    // the bar.
    if (inserting) return;
    // A control taken off the bar, or freed, leaves its band empty.
    bool dropped = false;
    for (auto& band : Bands.bands_)
        if (band->control_ == control) {
            band->control_ = nullptr;
            band->hidControl_ = false;
            dropped = true;
        }
    if (dropped) LayoutBands();
}

// Length taken at the start of a band before its control. A band with a gripper and a text 30 wide
// needs 10 + 30 + 4 = 44; a fixed one without text needs 2. Text is drawn level on a vertical bar
// too, so there its height counts instead of its width.
int TCoolBar::HeaderLength(const TCoolBand* band) const {
    int length = TextStart(band);
    if (!band->Text.IsEmpty()) {
        SIZE text = TextSize(Font, band->Text);
        length += static_cast<int>(vertical_ ? text.cy : text.cx) + TextGap;
    }
    return length;
}

void TCoolBar::LayoutBands() {
    // The calls on controls and on the bar's size below can lead back here through AlignControls
    // or ControlListChange; aligning_ makes such a nested call return while the rows are being
    // built.
    if (Bands.UpdateCount() > 0 || Destroying() || aligning_) return;
    aligning_ = true;
    // Along the bar u, across it v.
    bool vertical = vertical_;
    std::int64_t barLength = vertical ? Height() : Width();
    std::vector<TCoolBand*> shown;
    for (auto& owned : Bands.bands_) {
        TCoolBand* band = owned.get();
        TWinControl* control = band->control_;
        if (!band->Visible || (vertical && band->HorizontalOnly)) {
            // An empty rectangle makes PaintWindow skip the band. The control is hidden only if it
            // was visible, and hidControl_ records that, so that it comes back with the band and a
            // control hidden by the program does not.
            band->rect_ = {};
            if (control && control->Visible()) {
                control->SetVisible(false);
                band->hidControl_ = true;
            }
            continue;
        }
        if (control && band->hidControl_) control->SetVisible(true);
        band->hidControl_ = false;
        shown.push_back(band);
    }
    struct Placed {
        TCoolBand* band;
        int header;
        std::int64_t minimum, length;
        int thickness;
    };
    std::vector<Placed> row;
    std::int64_t v = 0;
    // Each round lays out one row: the bands from first up to the next one with Break. The first
    // shown band opens a row whatever its own Break says, and the Break of a hidden band has no
    // effect because it is not in shown.
    for (std::size_t first = 0; first < shown.size();) {
        std::size_t end = first + 1;
        while (end < shown.size() && !shown[end]->Break) ++end;
        row.clear();
        std::int64_t total = 0;
        int rowThickness = 0;
        for (std::size_t i = first; i < end; ++i) {
            TCoolBand* band = shown[i];
            int header = HeaderLength(band);
            std::int64_t minimum = header + std::int64_t{std::max(band->MinWidth, 0)};
            int ideal = vertical ? band->idealHeight_ : band->idealWidth_;
            // A set Width counts with the header included and is raised to the minimum: header 10,
            // MinWidth 50 and Width 40 give 60. Without one, the control's noted size decides: the
            // same band with a control 80 wide gets 10 + 80 = 90.
            std::int64_t length = band->Width > 0
                                      ? std::max<std::int64_t>(band->Width, minimum)
                                      : header + std::int64_t{std::max(band->MinWidth, band->control_ ? ideal : 0)};
            int across = vertical ? band->idealWidth_ : band->idealHeight_;
            int thickness = std::max(band->MinHeight, band->control_ ? across : 0);
            row.push_back({band, header, minimum, length, thickness});
            total += length;
            rowThickness = std::max(rowThickness, thickness);
        }
        // Too long: the bands give way from the end, down to their minimum.
        for (auto it = row.rbegin(); it != row.rend() && total > barLength; ++it) {
            if (it->band->FixedSize) continue;
            // With a bar of 200 and bands of 120 and 150 whose minimums are 60 and 100, the last
            // gives 50 and the first the remaining 20, leaving 100 and 100. When every band is at
            // its minimum or fixed, the row simply stays longer than the bar.
            std::int64_t give = std::min(it->length - it->minimum, total - barLength);
            it->length -= give;
            total -= give;
        }
        // Spare length goes to the last band alone. The row always holds at least shown[first], so
        // back() is valid.
        if (total < barLength && !row.back().band->FixedSize) row.back().length += barLength - total;
        std::int64_t u = 0;
        for (const Placed& p : row) {
            // Positions add up in 64 bits and are capped at INT_MAX, so very large band widths
            // cannot wrap into negative coordinates.
            auto u0 = static_cast<LONG>(std::min<std::int64_t>(u, INT_MAX));
            auto u1 = static_cast<LONG>(std::min<std::int64_t>(u + p.length, INT_MAX));
            auto v0 = static_cast<LONG>(std::min<std::int64_t>(v, INT_MAX));
            auto v1 = static_cast<LONG>(std::min<std::int64_t>(v + p.thickness, INT_MAX));
            // A band's rectangle has its own thickness, not the row's; the next row starts below
            // the thickest band of this one.
            p.band->rect_ = vertical ? RECT{v0, u0, v1, u1} : RECT{u0, v0, u1, v1};
            if (TWinControl* control = p.band->control_) {
                int along = std::max(0, static_cast<int>(u1 - u0) - p.header);
                if (vertical)
                    control->SetBounds(v0, u0 + p.header, p.thickness, along);
                else
                    control->SetBounds(u0 + p.header, v0, along, p.thickness);
            }
            u += p.length;
        }
        v += rowThickness;
        first = end;
    }
    aligning_ = false;
    Invalidate();
    // Only the size across the bar is set, and v does not depend on it, so a layout started by
    // this change arrives at the same v. aligning_ is already cleared, so that layout is not
    // turned away.
    if (AutoSize && v > 0) {
        int thickness = static_cast<int>(std::min<std::int64_t>(v, INT_MAX));
        if (vertical)
            SetWidth(thickness);
        else
            SetHeight(thickness);
    }
}

void TCoolBar::PaintWindow(HDC dc) {
    for (auto& owned : Bands.bands_) {
        const TCoolBand* band = owned.get();
        RECT r = band->rect_;
        if (r.right <= r.left || r.bottom <= r.top) continue;
        bool vertical = vertical_;
        // The gripper: two raised lines across the band at its start.
        if (!band->FixedSize)
            for (int at : {2, 5}) {
                // In a band that starts at 0 the light lines fall at 2 and 5 and the dark ones
                // right after them at 3 and 6, which stays inside GripperLength.
                RECT light = vertical ? RECT{r.left + 2, r.top + at, r.right - 2, r.top + at + 1}
                                      : RECT{r.left + at, r.top + 2, r.left + at + 1, r.bottom - 2};
                RECT dark = vertical ? RECT{light.left, light.top + 1, light.right, light.bottom + 1}
                                     : RECT{light.left + 1, light.top, light.right + 1, light.bottom};
                Fill(dc, light, EdgeLight);
                Fill(dc, dark, EdgeDark);
            }
        if (!band->Text.IsEmpty()) {
            int start = TextStart(band);
            SIZE text = TextSize(Font, band->Text);
            // On a horizontal bar the text is centred across the band: 13 high in a band of 25, it
            // starts 6 down.
            if (vertical)
                DrawText(dc, Font, static_cast<int>(r.left) + 2, static_cast<int>(r.top) + start, band->Text);
            else
                DrawText(dc, Font, static_cast<int>(r.left) + start,
                         static_cast<int>(r.top + (r.bottom - r.top - text.cy) / 2), band->Text);
        }
    }
}

// ---- Tab controls -----------------------------------------------------------------

namespace {
constexpr int TabPadding = 6;
constexpr int TabRaise = 2;
constexpr int FrameWidth = 2;

// Height of the row of tabs: a line of text 13 high gives 13 + 2 * 6 + 2 = 27. The text "Ag"
// stands in for the captions, so the height follows the font alone and is the same with no tabs.
int StripHeightOf(const TTextMeasure& measure) {
    return static_cast<int>(measure.Size("Ag").cy) + 2 * TabPadding + TabRaise;
}

// The rectangle of a tab among them all; empty for no tab.
RECT TabRectOf(const std::vector<RECT>& rects, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < rects.size() ? rects[static_cast<std::size_t>(index)]
                                                                        : RECT{};
}
}  // namespace

TTabControl::TTabControl(TComponent* owner) : TCustomControl(owner) {
    Tabs.OnChange = MethodOf<&TTabControl::TabsChanged>(this);
    SetColor(clBtnFace);
    SetBounds(0, 0, 289, 193);
}

TTabControl::~TTabControl() {
    BeginDestruction();
    // The list is a member and outlives this body; without its handler it can no longer call into
    // the control.
    Tabs.OnChange = {};
}

// An index of -1 selects no tab, and one out of range is ignored. OnChange is not called from
// here; MouseDown does that after a click.
void TTabControl::SetTabIndex(int index) {
    if (index < -1 || index >= Tabs.Count() || index == tabIndex_) return;
    ShowTab(index);
}

void TTabControl::ShowTab(int index) {
    tabIndex_ = index;
    for (int i = 0; i < ControlCount(); ++i) ShowTabControl(Controls(i));
    Invalidate();
}

void TTabControl::TabsChanged(TObject*) {
    // The index is brought back into range: with three tabs and index 2, deleting one leaves 1.
    // Adding a tab while the index is -1 selects tab 0. No tabs is a case of its own, because
    // std::clamp needs a lower bound no greater than the upper.
    if (Destroying()) return;
    int count = Tabs.Count();
    // The controls are shown afresh, also when the index stays.
    ShowTab(count == 0 ? -1 : std::clamp(tabIndex_, 0, count - 1));
    AlignControls();
}

void TTabControl::ShowTabControl(TControl* control) {
    // A follower (a splitter) shows with the control it follows.
    if (control->Followed()) return;
    // The control's Tag is the number of its tab. Tag starts at 0, so a control whose Tag was not
    // set belongs to the first tab, while one with a Tag outside the list keeps its visibility.
    if (control->Tag >= 0 && control->Tag < Tabs.Count()) control->SetVisible(control->Tag == tabIndex_);
}

void TTabControl::ControlListChange(TControl* control, bool inserting) {
    if (inserting) {
        ShowTabControl(control);
        return;
    }
    // A control taken off the container, or freed, leaves its tab empty.
    Tabs.BeginUpdate();
    for (int i = 0; i < Tabs.Count(); ++i)
        if (Tabs.Objects(i) == control) Tabs.SetObject(i, nullptr);
    // With the changes held back until here, TabsChanged runs once however many tabs held the
    // control, and not at all if none did.
    Tabs.EndUpdate();
}

void TTabControl::FontChanged() {
    TCustomControl::FontChanged();
    AlignControls();
}

int TTabControl::StripHeight() const { return StripHeightOf(TTextMeasure(Font)); }

// Lays the tabs side by side, each as wide as its caption plus padding. With a first caption 20
// wide the tab runs from 4 to 36, and the next starts at 36. If it is selected it grows by
// TabRaise to 2 and 38, starts at the top instead of 2 down, and reaches one pixel below the
// strip.
std::vector<RECT> TTabControl::TabRects() const {
    TTextMeasure measure(Font);
    int strip = StripHeightOf(measure);
    auto clip = [](std::int64_t x) { return static_cast<LONG>(std::min<std::int64_t>(x, INT_MAX)); };
    std::vector<RECT> rects;
    // Leaves the selected first tab room to widen to the left without passing the frame.
    std::int64_t left = FrameWidth + TabRaise;
    for (int i = 0; i < Tabs.Count(); ++i) {
        std::int64_t right = left + measure.Size(Tabs.Strings(i)).cx + 2 * TabPadding;
        if (i == tabIndex_)
            rects.push_back({clip(left - TabRaise), 0, clip(right + TabRaise), strip + 1});
        else
            rects.push_back({clip(left), TabRaise, clip(right), strip});
        left = right;
    }
    return rects;
}

RECT TTabControl::TabRect(int index) const { return TabRectOf(TabRects(), index); }

int TTabControl::IndexOfTabAt(int x, int y) const {
    // The right and bottom edges are excluded, so a point on the border shared by two unselected
    // tabs belongs to the right one.
    auto inside = [x, y](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    // With no selection, TabRectOf gives an empty rectangle, which contains no point, so the first
    // test needs no check for -1.
    std::vector<RECT> rects = TabRects();
    // The selected tab stands over its neighbours' edges.
    if (inside(TabRectOf(rects, tabIndex_))) return tabIndex_;
    for (int i = 0; i < Tabs.Count(); ++i)
        if (i != tabIndex_ && inside(rects[static_cast<std::size_t>(i)])) return i;
    return -1;
}

RECT TTabControl::DisplayRect() const { return {0, StripHeight(), Width(), Height()}; }

// Insets the display area by the frame on each side. In a control smaller than its strip and
// frame, the right and bottom stop at the left and top, so the width and height do not go
// negative.
void TTabControl::AdjustClientRect(RECT& rect) const {
    RECT frame = DisplayRect();
    rect.left = frame.left + FrameWidth;
    rect.top = frame.top + FrameWidth;
    rect.right = std::max(rect.left, frame.right - FrameWidth);
    rect.bottom = std::max(rect.top, frame.bottom - FrameWidth);
}

void TTabControl::Paint() {
    HDC dc = Canvas()->GetHandle();
    RECT frame = DisplayRect();
    Fill(dc, {frame.left, frame.top, frame.right, frame.top + 1}, EdgeLight);
    Fill(dc, {frame.left, frame.top, frame.left + 1, frame.bottom}, EdgeLight);
    Fill(dc, {frame.right - 1, frame.top, frame.right, frame.bottom}, EdgeDark);
    Fill(dc, {frame.left, frame.bottom - 1, frame.right, frame.bottom}, EdgeDark);
    std::vector<RECT> rects = TabRects();
    auto drawTab = [&](int i) {
        RECT r = TabRectOf(rects, i);
        // For the selected tab this also covers the frame's top line, because its rectangle goes
        // one pixel past the strip. That is why the frame is drawn first and the selected tab
        // last.
        Fill(dc, r, Color());
        Fill(dc, {r.left, r.top + 1, r.left + 1, r.bottom}, EdgeLight);
        Fill(dc, {r.left + 1, r.top, r.right - 1, r.top + 1}, EdgeLight);
        Fill(dc, {r.right - 1, r.top + 1, r.right, r.bottom}, EdgeDark);
        // The selected tab starts TabRaise further left, and adding it back keeps the caption from
        // moving sideways: 4 + 6 and 2 + 6 + 2 are both 10. It still moves up by 2.
        int raise = i == tabIndex_ ? TabRaise : 0;
        DrawText(dc, Font, static_cast<int>(r.left) + TabPadding + raise, static_cast<int>(r.top) + TabPadding,
                 Tabs.Strings(i));
    };
    for (int i = 0; i < Tabs.Count(); ++i)
        if (i != tabIndex_) drawTab(i);
    // The selected tab opens into the frame below it.
    if (tabIndex_ >= 0) drawTab(tabIndex_);
}

void TTabControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    int index = IndexOfTabAt(x, y);
    // A click beside the tabs, or on the one already selected, does not call OnChange.
    if (index < 0 || index == tabIndex_) return;
    SetTabIndex(index);
    if (OnChange) OnChange(this);
}

// ---- Tool bars ---------------------------------------------------------------

namespace {

std::string Utf8(const AnsiString& text) { return CodePageToUtf8(text.view(), AnsiCodePage); }

}  // namespace

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
    // Its clicks come from the bar's window as WM_COMMAND only.
    ClickEvents = false;
    // The base version is called so that this default size does not count as giving the button a
    // place in orderLeft_.
    TGraphicControl::SetBounds(0, 0, 23, 22);
}

TToolButton::~TToolButton() { DestroyNative(); }

// Null while the button has no parent or one that is not a tool bar, so callers test it.
TToolBar* TToolButton::Bar() const { return dynamic_cast<TToolBar*>(Parent()); }

void TToolButton::SetAutoSize(bool value) {
    AutoSize = value;
    if (TToolBar* bar = Bar()) bar->ArrangeButtons();
}

void TToolButton::SetParent(TWinControl* parent) {
    if (parent == Parent()) return;
    // The native button was made inside the old bar's widget, so it goes before the parent
    // changes. The new bar hands out a fresh command id, and if it has no widget yet, its
    // CreateWidget makes the native button later.
    DestroyNative();
    TGraphicControl::SetParent(parent);
    if (TToolBar* bar = Bar()) {
        commandId_ = bar->NextCommandId();
        if (bar->widget_) CreateNative();
        bar->ArrangeButtons();
    }
}

// orderLeft_ is the place the program asked for, while Left is where ArrangeButtons put the
// button. With buttons ordered at 0, 23 and 46, moving the third to 10 sorts it second, and the
// arranging then sets it to x = 23 if the widths are 23.
void TToolButton::SetBounds(int left, int top, int width, int height) {
    TToolBar* bar = Bar();
    // A move along the bar orders the button anew; a change of its top or
    // size keeps its place.
    if ((!bar || !bar->arranging_) && (left != Left() || orderLeft_ == INT_MAX)) orderLeft_ = left;
    TGraphicControl::SetBounds(left, top, width, height);
    if (bar && !bar->arranging_) bar->ArrangeButtons();
    // ArrangeButtons may have moved or resized the button again, so the geometry is read back
    // instead of taken from the arguments.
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
    // Hidden buttons take no room, so the others close up or make way.
    if (TToolBar* bar = Bar()) bar->ArrangeButtons();
}

void TToolButton::SetEnabled(bool value) {
    TGraphicControl::SetEnabled(value);
    UpdateNative();
}

void TToolButton::CreateNative() {
    if (native_) return;
    // Needs a parent bar that already has its widget; both callers see to that.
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
    // The caption is passed a second time on its own, so the backend has it even when the bar
    // shows no captions.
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
    // Buttons put on the bar before it had a widget get their native side now.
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
        if (auto* button = dynamic_cast<TToolButton*>(Controls(i)); button && button->Visible())
            buttons.push_back(button);
    // Buttons with the same orderLeft_ keep the order in which the bar holds them.
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const TToolButton* a, const TToolButton* b) { return a->orderLeft_ < b->orderLeft_; });
    int x = 0;
    int bottom = 0;
    for (TToolButton* button : buttons) {
        int width = button->AutoSize ? qtbackend::ToolButtonFitWidth(Utf8(button->Caption())) : buttonWidth_;
        // A bar that does not size itself fits its buttons in, so that their
        // captions stay readable rather than cut off at its lower edge.
        int height = AutoSize ? buttonHeight_ : std::max(0, std::min(buttonHeight_, Height() - button->Top()));
        // As arranging_ is set, this call neither changes orderLeft_ nor starts another
        // arrangement. For a bar 29 high that does not size itself, a button 22 high at top 10 is
        // cut to 19.
        button->SetBounds(x, button->Top(), width, height);
        x += width;
        bottom = std::max(bottom, button->Top() + buttonHeight_);
    }
    arranging_ = false;
    // bottom comes from the full button height and not from the bar's, so another arrangement
    // caused by the new height finds it equal and stops here.
    if (AutoSize && bottom > 0 && bottom != Height()) SetHeight(bottom);
}

void TToolBar::Dispatch(TMessage& message) {
    if (message.Msg == WM_COMMAND) {
        // The low word of WParam carries the command id that SetParent gave the button. WM_COMMAND
        // ends here, whether or not a button has the id, and a disabled button ignores it.
        auto id = static_cast<WORD>(LOWORD(message.WParam));
        for (int i = 0; i < ControlCount(); ++i)
            if (auto* button = dynamic_cast<TToolButton*>(Controls(i)); button && button->commandId_ == id) {
                if (button->Enabled()) button->Click();
                return;
            }
        return;
    }
    // In a bar that does not size itself, button heights depend on the bar's height, so they are
    // fitted anew before the base class handles the message.
    if (message.Msg == WM_SIZE) ArrangeButtons();
    TWinControl::Dispatch(message);
}

// ---- List views ----------------------------------------------------------------

void TListColumn::SetCaption(const AnsiString& caption) {
    caption_ = caption;
    if (view_) view_->ColumnChanged(this);
}

int TListColumn::Width() const {
    // Once the widget exists its own column width is the answer; width_ holds what was set from
    // code.
    if (view_ && view_->widget_) return qtbackend::ListViewColumnWidth(view_->widget_, index_);
    return width_;
}

void TListColumn::SetWidth(int width) {
    width_ = std::max(width, minWidth_);
    if (view_) view_->ColumnChanged(this);
}

void TListColumn::SetMinWidth(int width) {
    minWidth_ = std::max(width, 0);
    // Raising the minimum above the width takes the width along: 50 with a new minimum of 80
    // becomes 80. Lowering it leaves the width alone.
    width_ = std::max(width_, minWidth_);
    if (view_) view_->ColumnChanged(this);
}

TListColumn* TListColumns::Add() {
    columns_.push_back(std::make_unique<TListColumn>());
    TListColumn* column = columns_.back().get();
    // The links are set before ColumnAdded, which uses the column's index to send it to the
    // widget.
    column->view_ = view_;
    column->index_ = Count() - 1;
    view_->ColumnAdded();
    return column;
}

int TListSubItems::Add(const AnsiString& text) {
    texts_.push_back(text);
    int index = Count() - 1;
    // Column 0 is the item's caption, so sub-item 0 goes to column 1.
    if (item_->view_) item_->view_->CellChanged(item_->index_, index + 1, text);
    return index;
}

const AnsiString& TListSubItems::Strings(int index) const {
    static const AnsiString none;
    return index >= 0 && index < Count() ? texts_[static_cast<std::size_t>(index)] : none;
}

void TListSubItems::SetStrings(int index, const AnsiString& text) {
    if (index < 0 || index >= Count()) return;
    // A trace rewrites cells that mostly keep their text.
    if (texts_[static_cast<std::size_t>(index)] == text) return;
    texts_[static_cast<std::size_t>(index)] = text;
    if (item_->view_) item_->view_->CellChanged(item_->index_, index + 1, text);
}

// TListItems holds its items by pointer, so this address stays right when the list grows.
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
    // Later items move up by one, so deleting item 1 of four turns 2 and 3 into 1 and 2. Their
    // indexes must match the widget's rows again, since CellChanged addresses cells by them. The
    // deleted item itself is freed, so pointers to it must not be used any more.
    for (int i = index; i < Count(); ++i) items_[static_cast<std::size_t>(i)]->index_ = i;
    view_->ItemDeleted(index);
}

// Deletes from the end, so no item needs a new index, and each one passes through ItemDeleted,
// which keeps the widget and selection in step.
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
    // Replays everything set before the widget existed. Columns come before the cells that fill
    // them, and the selection comes last because its row must be there first.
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
    // An item fresh from Add has no sub-items yet; this serves the replay in CreateWidget.
    for (int i = 0; i < item->SubItems.Count(); ++i)
        qtbackend::SetListViewCell(widget_, item->Index(), i + 1, Utf8(item->SubItems.Strings(i)));
}

void TListView::ItemDeleted(int row) {
    // Keeps the stored selection on the same item, also without a widget: with row 3 selected,
    // deleting row 1 makes it 2, and deleting the selected row itself leaves -1.
    if (selected_ == row)
        selected_ = -1;
    else if (selected_ > row)
        --selected_;
    if (widget_) qtbackend::DeleteListViewRow(widget_, row);
}

void TListView::CellChanged(int row, int column, const AnsiString& text) {
    if (widget_ && !Destroying()) qtbackend::SetListViewCell(widget_, row, column, Utf8(text));
}

void TListView::CaptionEdited(int row, const std::string& utf8) {
    if (row < 0 || row >= Items.Count()) return;
    // Stores the text directly, because SetCaption would send it back to the widget it just came
    // from.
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
    // Before the widget exists the setters only store their values, and CreateWidget applies them.
    if (widget_) qtbackend::SetListViewOptions(widget_, viewStyle_ == vsReport, readOnly_, rowSelect_);
}

TListItem* TListView::Selected() const {
    // The widget knows what the user selected, so it is asked once it exists; selected_ answers
    // only before that.
    int row = widget_ ? qtbackend::ListViewSelectedRow(widget_) : selected_;
    return row >= 0 && row < Items.Count() ? Items.Item(row) : nullptr;
}

void TListView::SetSelected(TListItem* item) {
    // Null, or an item of another list view, clears the selection.
    selected_ = item && item->ListView() == this ? item->Index() : -1;
    if (widget_) qtbackend::SetListViewSelectedRow(widget_, selected_);
}
