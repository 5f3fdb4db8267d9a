// Forms, the application object, application events and the screen.
#pragma once

#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"

enum TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = TMethod<void(TObject* sender, TCloseAction& action)>;

// A top-level window. Its Width and Height are the size of its window as
// the window system reports it; the decorations are the window manager's.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    const AnsiString& Caption() const { return Text(); }
    void SetCaption(const AnsiString& caption) { SetText(caption); }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);
    TMainMenu* Menu = nullptr;
    // The resolution the form was laid out for; kept, nothing is scaled.
    int PixelsPerInch = 96;

    RECT ClientRect() const override;
    // A sizeable form is never smaller than the minimum tracking size.
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool value) override;
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Asks the form to close: OnClose decides the action, which starts as
    // caHide. The main form's closing terminates the application.
    void Close();
    // Applies Constraints to the window.
    void ConstraintsChanged() override;
    bool Active() const;

    TCloseEvent OnClose;

    // WM_QUERYENDSESSION lets the session end; WM_ENDSESSION that says it
    // ends closes the main form, as its close button does.
    void Dispatch(TMessage& message) override;

protected:
    void CreateWidget() override;

private:
    void ApplyWindowLimits();
    TFormBorderStyle borderStyle_ = bsSizeable;
    int borderWidth_ = 0;
};

class TApplicationEvents;
using TIdleEvent = TMethod<void(TObject* sender, bool& done)>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    void Initialize() {}
    // Creates a form owned by the application; the first becomes the main form.
    void CreateForm(TForm*& form);
    TForm* MainForm() const { return mainForm_; }
    bool ShowMainForm = true;

    // Minimising marks the application minimised and minimises its visible
    // forms; a form shown later still shows and becomes active, so that the
    // program can start minimised and still get going.
    void Minimize();
    void Restore();
    bool Minimized() const { return minimized_; }
    // Shows the main form and runs the message loop until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    void ProcessMessages();
    bool Active() const;
    HICON Icon() const { return icon_; }
    void SetIcon(HICON icon);
    // The application's own window, which answers WM_CLOSE by closing the
    // main form. It is never shown.
    HWND Handle();
    // The end of the user's session, which a signal that ends the process
    // (SIGTERM, SIGHUP, SIGINT) is: the main form is asked and told, as
    // Windows asks and tells it, and closes the ordinary way; then the
    // application terminates, whatever the form did, for a session's end
    // cannot be refused.
    void EndSession();

    // The layer's own.
    void AddEvents(TApplicationEvents* events);
    void RemoveEvents(TApplicationEvents* events);
    void RemoveForm(TForm* form);

private:
    void Idle();
    void Activated();
    LRESULT WindowProcedure(UINT message, WPARAM wParam, LPARAM lParam);

    TForm* mainForm_ = nullptr;
    std::vector<TApplicationEvents*> events_;
    HWND handle_ = 0;
    HICON icon_ = 0;
    bool minimized_ = false;
    bool terminated_ = false;
    bool idling_ = false;
    bool endingSession_ = false;
};

// Receives the application's idle and activate notifications.
class TApplicationEvents : public TComponent {
public:
    explicit TApplicationEvents(TComponent* owner);
    ~TApplicationEvents() override;
    TIdleEvent OnIdle;
    TNotifyEvent OnActivate;
};

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* owner) : TComponent(owner) {}
    // The whole primary screen.
    int Width() const;
    int Height() const;
    // The pointer shape over every window of the program while it is not
    // crDefault, whatever the controls' own cursors.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

private:
    TCursor cursor_ = crDefault;
};

extern TApplication* Application;
extern TScreen* Screen;

// The class library's start-up: makes Application and Screen. Their end is
// one of the exit procedures.
void FormsStartup();
