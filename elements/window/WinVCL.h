// The base of every element that shows something in a window. Such an
// element wraps one platform control: the descendant creates the control,
// the container writes the element's properties, and Init applies them to
// the control, registers the element in WindowElements, binds the control's
// events to the element and hooks the control's window procedure. From then
// on what happens to the control comes out as output events.
//
// The element object is a platform control only for ownership: it is never
// given a parent, shown or painted. Its property fields therefore hide the
// control members of the same names on purpose.
#pragma once

#include <cstdint>

#include "elements/ElementClass.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/dnSplitter.h"
#include "runtime/Share.h"

using THookProc = TMethod<void()>;

class TWinVCL : public TControl {
public:
    explicit TWinVCL(TComponent* owner);
    ~TWinVCL() override;

    // ---- Runtime fields
    TControl* Control = nullptr;  // the wrapped control; owned
    TdnSplitter* Splitter = nullptr;
    TWndMethod OldWindowProc;
    TNotifyEvent ResizeCallback;
    TNotifyEvent MouseEnterCallback;
    TNotifyEvent MouseLeaveCallback;
    TNotifyEvent PaintCallback;
    THookProc PlaceHook;
    THookProc StartHook;
    THookProc StopHook;
    THookProc Spare1Hook;
    THookProc Spare2Hook;

    // ---- Properties
    bool KeepWindowProc = false;
    AnsiString ControlName;
    AnsiString AttachName;
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool AnchorLeft = false, AnchorTop = false, AnchorRight = false, AnchorBottom = false;
    std::int32_t MaxHeight = 0, MaxWidth = 0, MinHeight = 0, MinWidth = 0;
    std::int32_t MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    std::int32_t Margin = 0;
    bool AlignWithMargins = false;
    std::uint8_t Align = 0;
    std::int32_t TabOrder = 0;
    TColor Color = 0;
    bool ParentColor = false;
    AnsiString Hint;
    TFontRec Font;
    bool ParentFont = false;
    bool Visible = false;
    bool Enabled = false;
    std::int32_t SplitterSize = 0;
    bool SplitterIsSnapped = false;
    std::uint8_t SplitterButtonCursor = 0;
    bool SplitterButtonVisible = false;
    std::uint8_t SplitterButtonAlign = 0;
    std::int32_t SplitterButtonPosition = 0;
    std::uint8_t SplitterButtonWidthType = 0;
    std::int32_t SplitterButtonWidth = 0;
    bool SplitterAutoHighlightColor = false;
    TColor SplitterArrowColor = 0, SplitterButtonColor = 0, SplitterButtonHighlightColor = 0;
    TColor SplitterTextureColor1 = 0, SplitterTextureColor2 = 0;
    bool SplitterAllowDrag = false;
    bool SplitterEnabled = false;
    TCoolBar** BandBar = nullptr;
    bool BandBreak = false;
    AnsiString BandText;
    std::int32_t BandMinHeight = 0;
    std::int32_t BandValue1 = 0, BandValue2 = 0;
    bool BandFlag = false;
    bool BandFixedSize = false;
    TTabControl** TabHost = nullptr;
    std::int32_t TabIndex = 0;
    std::uint8_t TabAlign = 0;
    TWinControl** DockHost = nullptr;
    std::int32_t DockHeight = 0;
    std::uint8_t DockAlign = 0;
    bool DoubleBuffered = false;

    // ---- Output events; they hide the control events of the same names
    // that this class has as a TControl, which nothing binds.
    TPointLink OnKeyDown;
    TPointLink OnKeyUp;
    TPointLink OnKeyPress;
    TPointLink OnMouseDown;
    TPointLink OnMouseMove;
    TPointLink OnMouseUp;
    TPointLink OnMouseWheel;
    TPointLink OnSetFocus;
    TPointLink OnMouseEnter;
    TPointLink OnMouseLeave;
    TPointLink OnKillFocus;
    TPointLink OnDblClick;
    TPointLink OnResize;
    TPointLink OnPaint;
    TPointLink OnControlClick;
    TPointLink OnStart;
    TPointLink OnStop;
    TPointLink OnSpare1;
    TPointLink OnSpare2;

    // ---- Virtual operations; the first fourteen are the control's event
    // handlers, installed by Init.
    virtual void MouseEnterHandler(TObject* sender);
    virtual void MouseLeaveHandler(TObject* sender);
    virtual void ResizeHandler(TObject* sender);
    virtual void CanResizeHandler(TObject* sender, int& newWidth, int& newHeight, bool& resize);
    virtual void ClickHandler(TObject* sender);
    virtual void DblClickHandler(TObject* sender);
    virtual void EnterHandler(TObject* sender);
    virtual void ExitHandler(TObject* sender);
    virtual void KeyDownHandler(TObject* sender, WORD& key, TShiftState shift);
    virtual void KeyPressHandler(TObject* sender, char& key);
    virtual void KeyUpHandler(TObject* sender, WORD& key, TShiftState shift);
    virtual void MouseDownHandler(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUpHandler(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMoveHandler(TObject* sender, TShiftState shift, int x, int y);
    virtual void Start();
    virtual void Stop();
    virtual void Spare1();
    virtual void Spare2();
    virtual void Reserved();
    // The control's window procedure while the hook is installed.
    virtual void WndProcHook(TMessage& message);
    virtual void AttachTo(std::int32_t index);
    virtual void Init();
    virtual void* GetExtra();

    void Place();
    void ApplyAlign(std::uint8_t code);

    // The control may be freed before the element (its owner's teardown).
    void Notification(TComponent* component, TOperation operation) override;

private:
    // The steps of Init, in its order.
    void Register();
    void MakeSplitter();
    void ApplyMargins();
    void AttachToNamed();
    void ApplyLook();
    void ApplyBounds();
    void ApplyOptions();
    void BindControlEvents();
    void UnbindControlEvents(TControl* c);
    void HookWindowProc();

    std::uint8_t extra_[16] = {};
};

// Registered window elements, (control name, element) in Init order.
// Created by the unit start-up; an element leaves it when it is freed.
extern TStringList* WindowElements;

// Makes WindowElements, empty, unless it exists: the unit start-up and the
// main form element's constructor both make it, whichever comes first.
void CreateWindowElements();

// The unit's start-up: the registry of window elements and the common
// controls.
void WinVCL_Startup();

// The output events that every window element has, for its class's
// description.
template <class C>
TClassBuilder<C>& DescribeWindowOutputs(TClassBuilder<C>& c) {
    return c.Output(ZE_MEMBER(TWinVCL, OnKeyDown))
        .Output(ZE_MEMBER(TWinVCL, OnKeyUp))
        .Output(ZE_MEMBER(TWinVCL, OnKeyPress))
        .Output(ZE_MEMBER(TWinVCL, OnMouseDown))
        .Output(ZE_MEMBER(TWinVCL, OnMouseMove))
        .Output(ZE_MEMBER(TWinVCL, OnMouseUp))
        .Output(ZE_MEMBER(TWinVCL, OnMouseWheel))
        .Output(ZE_MEMBER(TWinVCL, OnSetFocus))
        .Output(ZE_MEMBER(TWinVCL, OnMouseEnter))
        .Output(ZE_MEMBER(TWinVCL, OnMouseLeave))
        .Output(ZE_MEMBER(TWinVCL, OnKillFocus))
        .Output(ZE_MEMBER(TWinVCL, OnDblClick))
        .Output(ZE_MEMBER(TWinVCL, OnResize))
        .Output(ZE_MEMBER(TWinVCL, OnPaint))
        .Output(ZE_MEMBER(TWinVCL, OnControlClick))
        .Output(ZE_MEMBER(TWinVCL, OnStart))
        .Output(ZE_MEMBER(TWinVCL, OnStop))
        .Output(ZE_MEMBER(TWinVCL, OnSpare1))
        .Output(ZE_MEMBER(TWinVCL, OnSpare2));
}
