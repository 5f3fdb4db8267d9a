// The main form element: the program's main window and the life of the
// program. It takes over the platform main form that its unit makes at
// start-up, runs the message loop, lets every registered window element
// place itself and start at the first show, and closes the program in order.
#pragma once

#include "elements/window/WinVCL.h"
#include "platform/vcl/Forms.h"

class TZESimpleForm : public TWinVCL {
public:
    explicit TZESimpleForm(TComponent* owner);
    ~TZESimpleForm() override;

    TForm* Form = nullptr;  // AppMainForm, also Control
    bool Shown = false;
    TApplicationEvents* AppEvents = nullptr;
    bool SavedVisible = false;
    AnsiString Caption;
    TPointLink SkipClose;  // data input: non-zero skips the close sequence
    TPointLink OnClose;
    HICON IconHandle = 0;
    std::uint8_t BorderStyle = 0;
    TColor FormColor = 0;
    bool FormDoubleBuffered = false;
    std::int32_t BorderWidth = 0;
    TPointLink OnShow;
    TPointLink OnActivate;

    void Init() override;
    // Switches dispatch on, runs the deferred start-up procedures and the
    // message loop; returns when the loop ends.
    void Run();

    void FirstShow(TObject* sender, bool& done);
    void AppActivate(TObject* sender);
    void CloseHandler(TObject* sender, TCloseAction& action);
};

// The platform form made at start-up, hidden: the application's main form.
extern TForm* AppMainForm;
// 1 once a close sequence has passed its SkipClose test.
extern std::int32_t CloseCount;

// The unit's start-up: initialises the platform application, makes
// AppMainForm, minimises the application and hides the form.
void zeSimpleForm_Startup();
