#include "elements/window/WinVCL.h"

#include "platform/vcl/Forms.h"
#include "platform/win32/CommCtrl.h"

TStringList* WindowElements = nullptr;

void CreateWindowElements() {
    // An existing list is kept, because replacing it would lose the elements already registered.
    if (!WindowElements) WindowElements = new TStringList();
}

void WinVCL_Startup() {
    CreateWindowElements();
    InitCommonControls();
}

// The hooks are bound to this object, so they may be called only while the element lives. Control
// is still null here; the descendant has to set it before Init.
TWinVCL::TWinVCL(TComponent* owner) : TControl(owner) {
    PlaceHook = MethodOf<&TWinVCL::Place>(this);
    StartHook = MethodOf<&TWinVCL::Start>(this);
    StopHook = MethodOf<&TWinVCL::Stop>(this);
    Spare1Hook = MethodOf<&TWinVCL::Spare1>(this);
    Spare2Hook = MethodOf<&TWinVCL::Spare2>(this);
}

TWinVCL::~TWinVCL() {
    BeginDestruction();
    // A freed element leaves the registry, so that nothing walks into it.
    if (WindowElements)
        for (int i = WindowElements->IndexOfObject(this); i >= 0; i = WindowElements->IndexOfObject(this))
            WindowElements->Delete(i);
    if (TControl* c = Control) {
        // Hiding the control sends it focus, mouse and size messages: they no
        // longer reach this element's outputs, whose targets a container
        // freeing in reverse order has freed already.
        if (c->WindowProc == MethodOf<&TWinVCL::WndProcHook>(this)) c->WindowProc = OldWindowProc;
        UnbindControlEvents(c);
        Control = nullptr;
        Splitter = nullptr;
        c->SetVisible(false);
        delete c;  // its splitter goes with it
    }
}

void TWinVCL::Notification(TComponent* component, TOperation operation) {
    TControl::Notification(component, operation);
    if (operation != opRemove) return;
    // The control owns its splitter, so both pointers are dropped together; a Control left set
    // would be deleted a second time by the destructor.
    if (component == Control) {
        Control = nullptr;
        Splitter = nullptr;
    } else if (component == Splitter) {
        Splitter = nullptr;
    }
}

// Control must be set, and named if it is to be found by name, before this runs. The notification
// request comes first, so that Control is cleared whenever the control is freed from then on.
void TWinVCL::Init() {
    Control->FreeNotification(this);
    Register();
    Control->SetColor(Color);
    ApplyAlign(Align);
    // Must follow ApplyAlign: the splitter copies the side that the control is aligned to by now.
    MakeSplitter();
    ApplyMargins();
    AttachToNamed();
    ApplyLook();
    ApplyBounds();
    ApplyOptions();
    BindControlEvents();
    // Comes last, so that the messages caused by the steps above do not go out as output events.
    HookWindowProc();
}

// The key is the control's own name, not ControlName. An unnamed control stays out of the list, so
// no AttachName can find it. WindowElements must exist by now.
void TWinVCL::Register() {
    if (!Control->Name().IsEmpty()) WindowElements->AddObject(Control->Name(), this);
}

void TWinVCL::MakeSplitter() {
    // A control aligned to no side has no edge for a splitter to move.
    if (!SplitterEnabled || Align < 1 || Align > 4) return;
    // Owned by the control, so it is freed with it, but placed in the control's parent: the two
    // have to be siblings to lie side by side.
    auto* s = new TdnSplitter(Control);
    s->SetParent(Control->Parent());
    s->SetSize(SplitterSize);
    s->SetIsSnapped(SplitterIsSnapped);
    s->ButtonCursor = SplitterButtonCursor;  // 0 to 255, never negative
    s->ButtonVisible = SplitterButtonVisible;
    s->ButtonAlign = SplitterButtonAlign;
    s->ButtonPosition = SplitterButtonPosition;
    s->ButtonWidthType = SplitterButtonWidthType;
    s->ButtonWidth = SplitterButtonWidth;
    s->AutoHighlightColor = SplitterAutoHighlightColor;
    s->ArrowColor = SplitterArrowColor;
    s->ButtonColor = SplitterButtonColor;
    s->ButtonHighlightColor = SplitterButtonHighlightColor;
    s->TextureColor1 = SplitterTextureColor1;
    s->TextureColor2 = SplitterTextureColor2;
    s->AllowDrag = SplitterAllowDrag;
    s->SetEnabled(SplitterEnabled);
    s->SetVisible(true);
    s->SetAlignControl(Control);
    s->SetAlign(Control->Align());
    Splitter = s;
    // Lets Notification clear Splitter when the splitter is freed on its own.
    s->FreeNotification(this);
}

void TWinVCL::ApplyMargins() {
    // A positive Margin overrides all four sides: with Margin 8 and MarginLeft 2 every side
    // becomes 8, while with Margin 0 the left side keeps its 2.
    if (Margin > 0) MarginLeft = MarginTop = MarginRight = MarginBottom = Margin;
    Control->SetMargins({MarginLeft, MarginTop, MarginRight, MarginBottom});
}

void TWinVCL::AttachToNamed() {
    if (AttachName.IsEmpty()) return;
    // Finds only elements whose Init has already registered them; an unknown name is skipped
    // silently. The index holds just for this call, since a freed element's deletion shifts the
    // later entries.
    int index = WindowElements->IndexOf(AttachName);
    if (index >= 0) AttachTo(index);
}

void TWinVCL::ApplyLook() {
    TControl* c = Control;
    // With ParentFont set, the element's own Font is ignored, and a control without a parent keeps
    // the font it has.
    if (ParentFont) {
        if (c->Parent()) c->Font.Assign(c->Parent()->Font);
    } else {
        c->Font.SetName(Font.Name);
        c->Font.SetSize(Font.Size);
        c->Font.SetColor(static_cast<TColor>(Font.Color));
        // The mask lets only the four known style bits through to the control.
        c->Font.SetStyle(Font.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
    }
    // Has to come after Init's SetColor, because setting a colour switches ParentColor off in the
    // VCL.
    c->SetParentColor(ParentColor);
}

// The values are the element's property fields, not the TControl members they hide. Visible comes
// last, so the control appears only at its final size and place.
void TWinVCL::ApplyBounds() {
    TControl* c = Control;
    c->SetWidth(Width);
    c->SetHeight(Height);
    c->SetLeft(Left);
    c->SetTop(Top);
    c->SetEnabled(Enabled);
    c->SetVisible(Visible);
}

void TWinVCL::ApplyOptions() {
    TControl* c = Control;
    // The main form's form has a setting of its own.
    auto* windowed = dynamic_cast<TWinControl*>(c);
    if (windowed && !dynamic_cast<TForm*>(c)) windowed->SetDoubleBuffered(DoubleBuffered);

    if (!Hint.IsEmpty()) {
        c->SetHint(Hint);
        c->SetShowHint(true);
    }

    // Opposite anchors together stretch the control: with left and right set, both distances to
    // the parent's edges are kept when the parent is resized. The set replaces the control's
    // default anchors, even when it is empty.
    TAnchors anchors = 0;
    if (AnchorLeft) anchors |= akLeft;
    if (AnchorTop) anchors |= akTop;
    if (AnchorRight) anchors |= akRight;
    if (AnchorBottom) anchors |= akBottom;
    c->SetAnchors(anchors);

    // The initializer follows the member order, maximums before minimums and height before width;
    // 0 means no limit. The members are written directly, so the control is told of the change by
    // the next call.
    c->Constraints = {MaxHeight, MaxWidth, MinHeight, MinWidth};
    c->ConstraintsChanged();
    if (AlignWithMargins) c->SetAlignWithMargins(true);
}

// Overwrites the handlers the control had, so a descendant that wants its own must bind them after
// TWinVCL::Init. Going through a TControl pointer reaches the control's events instead of the
// element's outputs of the same names.
void TWinVCL::BindControlEvents() {
    TControl* c = Control;
    c->OnCanResize = MethodOf<&TWinVCL::CanResizeHandler>(this);
    c->OnResize = MethodOf<&TWinVCL::ResizeHandler>(this);
    c->OnMouseEnter = MethodOf<&TWinVCL::MouseEnterHandler>(this);
    c->OnMouseLeave = MethodOf<&TWinVCL::MouseLeaveHandler>(this);
    c->OnMouseDown = MethodOf<&TWinVCL::MouseDownHandler>(this);
    c->OnMouseMove = MethodOf<&TWinVCL::MouseMoveHandler>(this);
    c->OnMouseUp = MethodOf<&TWinVCL::MouseUpHandler>(this);
    c->OnDblClick = MethodOf<&TWinVCL::DblClickHandler>(this);
    c->OnClick = MethodOf<&TWinVCL::ClickHandler>(this);
    // Key and focus events exist on windowed controls only.
    if (auto* windowed = dynamic_cast<TWinControl*>(c)) {
        windowed->OnKeyDown = MethodOf<&TWinVCL::KeyDownHandler>(this);
        windowed->OnKeyUp = MethodOf<&TWinVCL::KeyUpHandler>(this);
        windowed->OnKeyPress = MethodOf<&TWinVCL::KeyPressHandler>(this);
        windowed->OnEnter = MethodOf<&TWinVCL::EnterHandler>(this);
        windowed->OnExit = MethodOf<&TWinVCL::ExitHandler>(this);
    }
}

void TWinVCL::UnbindControlEvents(TControl* c) {
    c->OnCanResize = {};
    c->OnResize = {};
    c->OnMouseEnter = {};
    c->OnMouseLeave = {};
    c->OnMouseDown = {};
    c->OnMouseMove = {};
    c->OnMouseUp = {};
    c->OnDblClick = {};
    c->OnClick = {};
    if (auto* windowed = dynamic_cast<TWinControl*>(c)) {
        windowed->OnKeyDown = {};
        windowed->OnKeyUp = {};
        windowed->OnKeyPress = {};
        windowed->OnEnter = {};
        windowed->OnExit = {};
    }
}

void TWinVCL::HookWindowProc() {
    // Without the hook the outputs sent only by WndProcHook, such as OnPaint, OnMouseWheel and
    // OnDblClick, stay silent.
    if (KeepWindowProc) return;
    // Saved before it is replaced, because WndProcHook ends by calling it. Hooking the same
    // control twice would save the hook itself and make it call itself without end.
    OldWindowProc = Control->WindowProc;
    Control->WindowProc = MethodOf<&TWinVCL::WndProcHook>(this);
}

void TWinVCL::ApplyAlign(std::uint8_t code) {
    // The code is an index in the order none, left, top, right, bottom, client, which is not the
    // order of the VCL's TAlign, so a cast would not do. Code 3 gives alRight; 6 and above leave
    // the alignment as it is.
    static const TAlign alignments[] = {alNone, alLeft, alTop, alRight, alBottom, alClient};
    if (code < 6) Control->SetAlign(alignments[code]);
}

void TWinVCL::WndProcHook(TMessage& message) {
    // Key and mouse-button outputs fire here and again from the control's own
    // events below (KeyDownHandler, MouseDownHandler...): twice per press.
    switch (message.Msg) {
    case WM_SIZE:
        if (ResizeCallback) ResizeCallback(this);
        SendNull(OnResize);
        break;
    case WM_SETFOCUS: SendNull(OnSetFocus); break;
    case WM_KILLFOCUS: SendNull(OnKillFocus); break;
    case WM_PAINT:
        if (PaintCallback) PaintCallback(this);
        SendNull(OnPaint);
        break;
    case WM_KEYDOWN: SendInteger(OnKeyDown, static_cast<std::int32_t>(message.WParam)); break;
    case WM_KEYUP: SendInteger(OnKeyUp, static_cast<std::int32_t>(message.WParam)); break;
    case WM_CHAR: {
        // Only the low byte is kept, and the length is passed explicitly, so even a zero character
        // gives a string of one byte.
        char key = static_cast<char>(message.WParam & 0xFF);
        SendString(OnKeyPress, AnsiString(&key, 1));
        break;
    }
    // WParam of a button message is the mask of held keys and buttons, not a position: a plain
    // left press gives 1 (MK_LBUTTON).
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: SendInteger(OnMouseDown, static_cast<std::int32_t>(message.WParam)); break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: SendInteger(OnMouseUp, static_cast<std::int32_t>(message.WParam)); break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: SendInteger(OnDblClick, static_cast<std::int32_t>(message.WParam)); break;
    // The wheel distance is the signed high word: 0xFF88 has to become -120, and without the
    // narrow cast it would go out as 65416.
    case WM_MOUSEWHEEL: SendInteger(OnMouseWheel, static_cast<std::int16_t>(HIWORD(message.WParam))); break;
    case CM_MOUSEENTER: SendNull(OnMouseEnter); break;
    case CM_MOUSELEAVE: SendNull(OnMouseLeave); break;
    default: break;
    }
    // Runs for every message, so the hook only observes: the output goes out first, then the
    // control does its own handling.
    OldWindowProc(message);
}

void TWinVCL::MouseEnterHandler(TObject*) {
    if (MouseEnterCallback) MouseEnterCallback(this);
}
void TWinVCL::MouseLeaveHandler(TObject*) {
    if (MouseLeaveCallback) MouseLeaveCallback(this);
}
void TWinVCL::ResizeHandler(TObject*) {
    if (ResizeCallback) ResizeCallback(this);
}
void TWinVCL::CanResizeHandler(TObject*, int&, int&, bool&) {}
void TWinVCL::ClickHandler(TObject*) { SendNull(OnControlClick); }
// Empty because double clicks and focus changes go out from WndProcHook; a descendant can override
// these handlers to add to that.
void TWinVCL::DblClickHandler(TObject*) {}
void TWinVCL::EnterHandler(TObject*) {}
void TWinVCL::ExitHandler(TObject*) {}
void TWinVCL::KeyDownHandler(TObject*, WORD& key, TShiftState) { SendInteger(OnKeyDown, key); }
void TWinVCL::KeyPressHandler(TObject*, char& key) { SendString(OnKeyPress, AnsiString(&key, 1)); }
void TWinVCL::KeyUpHandler(TObject*, WORD& key, TShiftState) { SendInteger(OnKeyUp, key); }
void TWinVCL::MouseDownHandler(TObject*, TMouseButton, TShiftState, int, int) { SendNull(OnMouseDown); }
void TWinVCL::MouseUpHandler(TObject*, TMouseButton, TShiftState, int, int) { SendNull(OnMouseUp); }
// The only source of OnMouseMove, since WndProcHook does not handle mouse moves; the value is x
// alone.
void TWinVCL::MouseMoveHandler(TObject*, TShiftState, int x, int) { SendInteger(OnMouseMove, x); }
void TWinVCL::Start() { SendNull(OnStart); }
void TWinVCL::Stop() { SendNull(OnStop); }
void TWinVCL::Spare1() { SendNull(OnSpare1); }
void TWinVCL::Spare2() { SendNull(OnSpare2); }
void TWinVCL::Reserved() {}
void TWinVCL::AttachTo(std::int32_t) {}
// The block belongs to the element and must not be freed or used after it.
void* TWinVCL::GetExtra() { return extra_; }

void TWinVCL::Place() {
    // The hosts are pointers to pointers, read only now, so a host may be created after the
    // property was written; null at either level skips the move. Each call adds another band. The
    // three moves are independent, and when several apply the last parent set wins.
    if (BandBar && *BandBar) {
        TCoolBar* bar = *BandBar;
        bar->AutoSize = true;
        bar->Bands.BeginUpdate();
        TCoolBand* band = bar->Bands.Add();
        band->MinHeight = BandMinHeight;
        band->MinWidth = BandValue1;
        band->Break = BandBreak;
        band->FixedSize = BandFixedSize;
        // Its zero value is the band's default: shown however the bar runs.
        band->HorizontalOnly = BandFlag;
        band->Width = BandValue2;
        band->Text = BandText;
        // A band can hold only a windowed control; for a graphic one it is added without a
        // control.
        if (auto* windowed = dynamic_cast<TWinControl*>(Control)) band->SetControl(windowed);
        Control->Invalidate();
        bar->Bands.EndUpdate();
        bar->Invalidate();
    }
    // Only an existing tab takes the control: making empty tabs up to an
    // index from a property would cost without bound.
    if (TabHost && *TabHost && TabIndex >= 0 && TabIndex < (*TabHost)->Tabs.Count()) {
        TTabControl* host = *TabHost;
        TStringList& tabs = host->Tabs;
        tabs.BeginUpdate();
        ApplyAlign(TabAlign);
        // Tags first: the container shows a child by the tab its tag names
        // when it comes.
        Control->Tag = TabIndex;
        if (Splitter) {
            Splitter->Tag = TabIndex;
            tabs.SetObject(TabIndex, Splitter);
        }
        // The splitter follows its control onto the container, beside it.
        Control->SetParent(host);
        // Written after the splitter's entry, so the tab's object ends up being the control.
        tabs.SetObject(TabIndex, Control);
        tabs.EndUpdate();
    }
    if (DockHost && *DockHost) {
        TWinControl* dock = *DockHost;
        dock->SetHeight(DockHeight);
        Control->SetParent(dock);
        ApplyAlign(DockAlign);
        if (TWinControl* parent = dock->Parent()) {
            // The dock's height is already set, as the unaligned case subtracts it: with a bottom
            // of 400 and a height of 60, Top becomes 340, while an aligned dock gets 400.
            RECT room = parent->ClientRect();
            parent->AdjustClientRect(room);
            // Aligned, its Top orders it below the parent's other controls of
            // that side; unaligned, it lies on the bottom edge itself.
            dock->SetTop(static_cast<int>(dock->Align() == alNone ? room.bottom - dock->Height() : room.bottom));
        }
    }
}
