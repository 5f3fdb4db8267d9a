// Controls of the class library: the control base, windowed controls (each
// shown by a toolkit window) and graphic controls (painted by their parent).
//
// Every message goes through a control's WindowProc, which starts as its
// WndProc (the default handling) and can be replaced; WndProc hands the
// message to Dispatch, where each class answers the messages it handles and
// passes the rest to its base.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Forward.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/win32/Messages.h"

class TWinControl;

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TAnchors = std::uint8_t;
inline constexpr TAnchors akLeft = 1;
inline constexpr TAnchors akTop = 2;
inline constexpr TAnchors akRight = 4;
inline constexpr TAnchors akBottom = 8;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Pointer shapes: the standard cursors are negative, crDefault takes the
// parent's, numbers above 0 are cursors a program adds to the screen's list.
using TCursor = std::int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crSize = crSizeAll;

using TShiftState = std::uint16_t;
inline constexpr TShiftState ssShift = 1;
inline constexpr TShiftState ssAlt = 2;
inline constexpr TShiftState ssCtrl = 4;
inline constexpr TShiftState ssLeft = 8;
inline constexpr TShiftState ssRight = 16;
inline constexpr TShiftState ssMiddle = 32;
inline constexpr TShiftState ssDouble = 64;

using TWndMethod = TMethod<void(TMessage& message)>;
using TMouseEvent = TMethod<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = TMethod<void(TObject* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = TMethod<void(TObject* sender, WORD& key, TShiftState shift)>;
using TKeyPressEvent = TMethod<void(TObject* sender, char& key)>;
using TCanResizeEvent = TMethod<void(TObject* sender, int& newWidth, int& newHeight, bool& resize)>;

struct TMargins {
    int Left = 3, Top = 3, Right = 3, Bottom = 3;
};

// 0 means no constraint.
struct TSizeConstraints {
    int MaxHeight = 0, MaxWidth = 0, MinHeight = 0, MinWidth = 0;
};

// A canvas that draws on its control: the control's paint message lends it
// the message's device context for the whole paint handler, clipped to the
// control. Outside a paint it has none.
class TControlCanvas : public TCanvas {};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
    void SetTop(int value) { SetBounds(left_, value, width_, height_); }
    void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
    void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
    // Applies the constraints, moves and sizes the control, and tells it of
    // a new size with WM_SIZE.
    virtual void SetBounds(int left, int top, int width, int height);
    RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    virtual RECT ClientRect() const { return {0, 0, width_, height_}; }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);
    const TMargins& Margins() const { return margins_; }
    void SetMargins(const TMargins& margins);
    bool AlignWithMargins() const { return alignWithMargins_; }
    void SetAlignWithMargins(bool value);
    TSizeConstraints Constraints;
    // Applies changed constraints to the current size.
    virtual void ConstraintsChanged();

    TColor Color() const { return color_; }
    virtual void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value);
    TFont Font;
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);
    virtual void FontChanged();

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool value);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool value);
    const AnsiString& Hint() const { return hint_; }
    virtual void SetHint(const AnsiString& hint);
    bool ShowHint() const { return showHint_; }
    virtual void SetShowHint(bool value);
    const AnsiString& Text() const { return text_; }
    virtual void SetText(const AnsiString& text);
    bool AutoSize = false;
    // The pointer shape over the control.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    // Whether the control reports clicks (OnClick from a press and release
    // of the left button over it).
    bool ClickEvents = true;

    TWndMethod WindowProc;
    LRESULT Perform(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void WndProc(TMessage& message);
    virtual void Dispatch(TMessage& message);

    // Asks for a repaint of the control.
    virtual void Invalidate();
    bool IsWindowed() const { return windowed_; }
    // The tooltip text the pointer shows over this control, if any.
    AnsiString EffectiveHint() const { return showHint_ ? hint_ : AnsiString(); }

    TCanResizeEvent OnCanResize;
    TNotifyEvent OnResize;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

    // The layer's own: the window-layer bounds changed (a toolkit resize or
    // move), so the control takes them without asking its constraints.
    void UpdateBounds(int left, int top, int width, int height);
    // Remembers the current distances to the parent's edges for anchoring.
    void UpdateAnchorRules();
    // Moves and sizes the control for its anchors after the parent's client
    // area changed size.
    void ApplyAnchors(int parentWidth, int parentHeight);
    // The layer's own: a collapsed control keeps its bounds and Visible but
    // is not shown and takes no room in its parent's alignment (a snapped
    // splitter collapses its control).
    bool Collapsed() const { return collapsed_; }
    void SetCollapsed(bool value);
    // Visible and not collapsed.
    bool Displayed() const { return visible_ && !collapsed_; }
    // The layer's own: the control that keeps beside this one (its
    // splitter). It comes right after this one in their parent's alignment
    // and hears when this one changes its parent, alignment or visibility,
    // and when it is freed. One follower at a time; null for none.
    TControl* Follower() const { return follower_; }
    void SetFollower(TControl* follower);
    // The control this one follows; null for none.
    TControl* Followed() const { return followed_; }

protected:
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void Resize();
    // Moves the toolkit window, if any, to the control's bounds.
    virtual void BoundsChanged() {}
    virtual void ColorChanged() { Invalidate(); }
    // A graphic control's pointer shape is its parent window's to show.
    virtual void CursorChanged();
    void RequestAlign();
    // This control follows `followed`, which changed or is being freed (its
    // parent has let it go already).
    virtual void FollowedChanged(TControl* followed) { (void)followed; }
    virtual void FollowedFreed(TControl* followed) { (void)followed; }

    bool windowed_ = false;
    bool clicked_ = false;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;

private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
    TAlign align_ = alNone;
    TAnchors anchors_ = akLeft | akTop;
    TMargins margins_;
    bool alignWithMargins_ = false;
    TColor color_ = clWindow;
    bool parentColor_ = false;
    bool parentFont_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    bool showHint_ = false;
    bool collapsed_ = false;
    TCursor cursor_ = crDefault;
    AnsiString hint_;
    AnsiString text_;
    TControl* follower_ = nullptr;
    TControl* followed_ = nullptr;
    // Anchor rules: the bounds and the parent's client size they were set at.
    RECT anchorBounds_{};
    int anchorParentWidth_ = 0, anchorParentHeight_ = 0;
    bool anchoring_ = false;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // The window handle, made with the toolkit window on first use.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != 0; }
    NativeWindow* Widget();

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_[static_cast<std::size_t>(index)]; }
    // The visible graphic control at a client point, topmost first, or none.
    TControl* GraphicControlAt(int x, int y) const;

    RECT ClientRect() const override;
    // The part of the client area that aligned children share.
    virtual void AdjustClientRect(RECT& rect) const { (void)rect; }
    // Places the aligned and anchored children in the client area: each
    // side's controls in the order of their place along it (the nearest to
    // the side first), a control's follower right after it.
    virtual void AlignControls();

    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool value);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int value) { tabOrder_ = value; }
    void SetFocus();
    bool Focused() const;

    void SetVisible(bool value) override;
    void SetEnabled(bool value) override;
    void SetText(const AnsiString& text) override;
    void Invalidate() override;
    void FontChanged() override;

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    void Dispatch(TMessage& message) override;
    void WndProc(TMessage& message) override;

    // The layer's own: the pointer left this window.
    void MouseLeftWindow();

protected:
    // Creates the toolkit window; a form makes a top-level one.
    virtual void CreateWidget();
    void BoundsChanged() override;
    void ColorChanged() override;
    virtual void PaintWindow(HDC dc);
    void PaintControls(HDC dc);
    // Sends a mouse message to the graphic control under the pointer (or
    // that holds the mouse) instead of handling it here.
    bool RouteMouseToControl(TMessage& message);
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void KeyPress(char& key);
    // The layer's own: a control was put on this one or taken off it
    // (given another parent, or freed: then only its address is left).
    virtual void ControlListChange(TControl* control, bool inserting) {
        (void)control;
        (void)inserting;
    }
    void CursorChanged() override;
    // Shows the cursor of the graphic control under the pointer, or this
    // control's own.
    void UpdateCursor();

    NativeWindow* widget_ = nullptr;
    bool aligning_ = false;

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    std::vector<TControl*> controls_;
    HWND handle_ = 0;
    bool doubleBuffered_ = false;
    bool tabStop_ = false;
    int tabOrder_ = -1;
    TCursor shownCursor_ = crDefault;
};

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TControlCanvas* Canvas() { return &canvas_; }
    // Lends the canvas the paint message's device context (its first
    // parameter) while the message is handled, a descendant's handler too.
    void WndProc(TMessage& message) override;
    void Dispatch(TMessage& message) override;

protected:
    virtual void Paint() {}

private:
    TControlCanvas canvas_;
};

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    TControlCanvas* Canvas() { return &canvas_; }

protected:
    void PaintWindow(HDC dc) override;
    virtual void Paint() {}

private:
    TControlCanvas canvas_;
};

// The control under the pointer, which has had CM_MOUSEENTER; none when the
// pointer is outside every window of the program.
TControl* MouseControl();
// Sends CM_MOUSELEAVE to the old mouse control and CM_MOUSEENTER to the new.
void SetMouseControl(TControl* control);

// Key-state flags of a mouse message as a shift state.
TShiftState KeysToShiftState(WPARAM keys);
