/*
 * Implements top-level windows and the application object that runs them. A form turns its border
 * style, track sizes and constraints into limits on its toolkit window, and closing the main form
 * ends the event loop. The application takes the toolkit's idle, activation and end-session
 * callbacks, passing the first two to its registered listeners and the last to the main form as
 * messages. FormsStartup must run before the globals are used; an exit procedure frees them again.
 */
#include "platform/vcl/Forms.h"

#include <algorithm>

#include "platform/Layer.h"
#include "platform/System.h"
#include "platform/qt/Backend.h"
#include "platform/win32/User.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

// ---- TForm ------------------------------------------------------------------

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    SetVisible(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
}

// Unregistering clears the application's main form pointer, which EndSession tests again between
// its two messages. Without this the pointer would outlive the form.
TForm::~TForm() {
    BeginDestruction();
    if (Application) Application->RemoveForm(this);
}

void TForm::CreateWidget() {
    widget_ = qtbackend::CreateWidget(this, true);
    // Border style and constraints set before the window existed had nothing to act on, so they
    // are applied here.
    ApplyWindowLimits();
    if (Application && Application->Icon()) qtbackend::SetWidgetIcon(widget_, Application->Icon());
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    ApplyWindowLimits();
}

void TForm::SetBorderWidth(int width) {
    borderWidth_ = width < 0 ? 0 : width;
    AlignControls();
    Invalidate();
}

// A border width of 4 on a form of 320 by 240 gives 4, 4, 316, 236, so the origin of this
// rectangle is not 0, 0.
RECT TForm::ClientRect() const { return {borderWidth_, borderWidth_, Width() - borderWidth_, Height() - borderWidth_}; }

namespace {
bool IsSizeable(TFormBorderStyle style) { return style == bsSizeable || style == bsSizeToolWin; }

// The largest size of a window with a frame, as Windows limits it (0: none).
int MaxTrack(int metric, int constraint) {
    int most = GetSystemMetrics(metric);
    // The smaller positive value wins: with a metric of 1940, a constraint of 800 gives 800 and
    // one of 3000 gives 1940. A metric of 0 or less leaves the constraint alone to decide.
    if (constraint > 0 && (most <= 0 || constraint < most)) return constraint;
    return most;
}
}  // namespace

void TForm::SetBounds(int left, int top, int width, int height) {
    // A framed window is never larger than the desktop with a frame around
    // it, whatever size it is given: a window of 32767 pixels square would
    // take gigabytes and cover everything.
    if (borderStyle_ != bsNone) {
        int maxWidth = MaxTrack(SM_CXMAXTRACK, 0), maxHeight = MaxTrack(SM_CYMAXTRACK, 0);
        if (maxWidth > 0) width = std::min(width, maxWidth);
        if (maxHeight > 0) height = std::min(height, maxHeight);
    }
    // The minimum is applied after the maximum, so it wins if the two conflict. Forms with other
    // border styles may be smaller than the track size.
    if (IsSizeable(borderStyle_)) {
        width = std::max(width, GetSystemMetrics(SM_CXMINTRACK));
        height = std::max(height, GetSystemMetrics(SM_CYMINTRACK));
    }
    TWinControl::SetBounds(left, top, width, height);
}

void TForm::ConstraintsChanged() {
    TControl::ConstraintsChanged();
    ApplyWindowLimits();
}

void TForm::ApplyWindowLimits() {
    if (!widget_) return;
    bool sizeable = IsSizeable(borderStyle_);
    qtbackend::SetWidgetFrameless(widget_, borderStyle_ == bsNone);
    // A sizeable form gets a range. Any other gets its current size as both minimum and maximum,
    // which leaves the user nothing to drag.
    if (sizeable)
        qtbackend::SetWidgetSizeLimits(widget_, std::max(Constraints.MinWidth, GetSystemMetrics(SM_CXMINTRACK)),
                                       std::max(Constraints.MinHeight, GetSystemMetrics(SM_CYMINTRACK)),
                                       MaxTrack(SM_CXMAXTRACK, Constraints.MaxWidth),
                                       MaxTrack(SM_CYMAXTRACK, Constraints.MaxHeight));
    else
        qtbackend::SetWidgetSizeLimits(widget_, Width(), Height(), Width(), Height());
}

void TForm::SetVisible(bool value) {
    // The window has to exist before the base class shows the form; hiding a form does not create
    // one.
    if (value) Widget();
    TWinControl::SetVisible(value);
    // Showing a form activates it, as on Windows.
    if (value && widget_) {
        if (Application && Application->Minimized() && qtbackend::WidgetMinimized(widget_))
            qtbackend::SetWidgetMinimized(widget_, false);
        qtbackend::ActivateWidget(widget_);
    }
}

bool TForm::Active() const { return widget_ && qtbackend::WidgetHasFocus(widget_); }

// OnClose may change the action through its reference parameter, and caNone cancels the close. The
// main form is tested before the other actions, so for it any of them ends the program and it is
// not deleted here.
void TForm::Close() {
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
    } else if (action == caHide) {
        Hide();
    } else if (action == caMinimize) {
        if (widget_) qtbackend::SetWidgetMinimized(widget_, true);
    } else {
        Hide();
        // No member may be touched after this; Dispatch returns straight after Close for the same
        // reason.
        delete this;
    }
}

void TForm::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_CLOSE: Close(); return;
    // Agrees without running OnClose; the main form's handler runs at WM_ENDSESSION, and only if
    // WParam says the session really ends.
    case WM_QUERYENDSESSION: message.Result = TRUE; return;
    case WM_ENDSESSION:
        if (message.WParam && Application && Application->MainForm() == this) Close();
        return;
    default: TWinControl::Dispatch(message);
    }
}

// ---- TApplication ----------------------------------------------------------------

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
    qtbackend::SetIdleHandler(MethodOf<&TApplication::Idle>(this));
    qtbackend::SetActivateHandler(MethodOf<&TApplication::Activated>(this));
    qtbackend::SetEndSessionHandler(MethodOf<&TApplication::EndSession>(this));
}

TApplication::~TApplication() {
    BeginDestruction();
    // The handlers are bound to this object, so they are detached before anything is torn down.
    qtbackend::SetIdleHandler({});
    qtbackend::SetActivateHandler({});
    qtbackend::SetEndSessionHandler({});
    // Forms and listeners freed here still call RemoveForm and RemoveEvents through the global
    // pointer, which FormsFinish clears only after the delete.
    DestroyComponents();
    if (handle_) DestroyWindowHandle(handle_);
}

void TApplication::CreateForm(TForm*& form) {
    form = new TForm(this);
    // The first form created becomes the main form; if that one is freed, the next one created
    // takes its place.
    if (!mainForm_) mainForm_ = form;
}

void TApplication::RemoveForm(TForm* form) {
    if (mainForm_ == form) mainForm_ = nullptr;
}

void TApplication::Minimize() {
    minimized_ = true;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* form = dynamic_cast<TForm*>(Components(i)); form && form->Visible())
            qtbackend::SetWidgetMinimized(form->Widget(), true);
}

void TApplication::Restore() {
    minimized_ = false;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* form = dynamic_cast<TForm*>(Components(i)); form && form->Visible())
            qtbackend::SetWidgetMinimized(form->Widget(), false);
}

void TApplication::Run() {
    // Terminate may have been called before the loop started, when there was no loop to quit; the
    // flag keeps it from starting.
    if (terminated_) return;
    if (mainForm_ && ShowMainForm) mainForm_->SetVisible(true);
    qtbackend::RunEventLoop();
}

void TApplication::Terminate() {
    terminated_ = true;
    qtbackend::QuitEventLoop();
}

void TApplication::ProcessMessages() { qtbackend::ProcessPendingEvents(); }

bool TApplication::Active() const { return qtbackend::ApplicationActive(); }

void TApplication::SetIcon(HICON icon) {
    icon_ = icon;
    qtbackend::SetApplicationIcon(icon);
}

HWND TApplication::Handle() {
    if (!handle_) handle_ = CreateWindowHandle(MethodOf<&TApplication::WindowProcedure>(this), nullptr);
    return handle_;
}

LRESULT TApplication::WindowProcedure(UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE && mainForm_) mainForm_->Close();
    return 0;
}

void TApplication::EndSession() {
    // Signals that come while it runs change nothing.
    if (endingSession_) return;
    // Never reset, so the sequence runs once. Terminate follows even if the main form's OnClose
    // answered caNone.
    endingSession_ = true;
    if (mainForm_) mainForm_->Perform(WM_QUERYENDSESSION, 0, 0);
    // The form may be gone by now (freed by a handler), which forgets it.
    if (mainForm_) mainForm_->Perform(WM_ENDSESSION, TRUE, 0);
    Terminate();
}

void TApplication::AddEvents(TApplicationEvents* events) { events_.push_back(events); }

void TApplication::RemoveEvents(TApplicationEvents* events) {
    events_.erase(std::remove(events_.begin(), events_.end(), events), events_.end());
}

void TApplication::Idle() {
    if (idling_) return;  // a handler that processes messages must not re-enter
    idling_ = true;
    bool done = true;
    // A handler may free application events: walk a copy and check each.
    std::vector<TApplicationEvents*> listeners = events_;
    // The lookup in the live list comes before the pointer is used, so a listener freed by an
    // earlier handler is skipped. One added meanwhile waits for the next idle call.
    for (TApplicationEvents* events : listeners)
        if (std::find(events_.begin(), events_.end(), events) != events_.end() && events->OnIdle)
            events->OnIdle(events, done);
    idling_ = false;
    (void)done;  // the loop waits for the next message either way
}

void TApplication::Activated() {
    std::vector<TApplicationEvents*> listeners = events_;
    for (TApplicationEvents* events : listeners)
        if (std::find(events_.begin(), events_.end(), events) != events_.end() && events->OnActivate)
            events->OnActivate(events);
}

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner) {
    if (Application) Application->AddEvents(this);
}

TApplicationEvents::~TApplicationEvents() {
    if (Application) Application->RemoveEvents(this);
}

int TScreen::Width() const { return qtbackend::ScreenWidth(); }
int TScreen::Height() const { return qtbackend::ScreenHeight(); }

void TScreen::SetCursor(TCursor cursor) {
    if (cursor == cursor_) return;
    cursor_ = cursor;
    qtbackend::SetScreenCursor(cursor);
}

namespace {

void FormsFinish() {
    delete Application;
    Application = nullptr;
    delete Screen;
    Screen = nullptr;
}

}  // namespace

void FormsStartup() {
    // A second call does nothing, so the exit procedure is registered only once.
    if (Application) return;
    Application = new TApplication(nullptr);
    Screen = new TScreen(nullptr);
    AddExitProc(FormsFinish);
}
