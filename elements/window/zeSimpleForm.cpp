#include "elements/window/zeSimpleForm.h"

#include <vector>

#include "platform/System.h"
#include "platform/kol/Numbers.h"
#include "platform/win32/User.h"

TForm* AppMainForm = nullptr;
std::int32_t CloseCount = 0;

namespace {
const char* const NamePrefix = "Form";
// Never advanced: a form without ControlName is always Form0.
const std::int32_t NameCounter = 0;
}  // namespace

// Has to run before a TZESimpleForm is constructed, because the constructor takes AppMainForm as
// it is and dereferences it.
void zeSimpleForm_Startup() {
    Application->Initialize();
    Application->CreateForm(AppMainForm);
    Application->Minimize();
    AppMainForm->SetVisible(false);
}

namespace {

// Calls one hook of every element registered when the walk begins, in
// registration order. A hook's receivers may free elements, which leave the
// list: those are skipped, and nobody is called twice or through a freed
// entry.
void CallHooks(THookProc TWinVCL::*hook) {
    // The hooks run over a copy, since a receiver that frees an element changes WindowElements and
    // would shift the indexes of a direct walk.
    std::vector<TObject*> registered;
    registered.reserve(static_cast<std::size_t>(WindowElements->Count()));
    for (int i = 0; i < WindowElements->Count(); ++i) registered.push_back(WindowElements->Objects(i));
    for (TObject* entry : registered) {
        // Compares the pointer without dereferencing it, so an entry freed by an earlier hook is
        // passed over before the cast and the hook read touch it.
        if (WindowElements->IndexOfObject(entry) < 0) continue;
        auto* element = static_cast<TWinVCL*>(entry);
        if (element->*hook) (element->*hook)();
    }
}

}  // namespace

TZESimpleForm::TZESimpleForm(TComponent* owner) : TWinVCL(owner) {
    CreateWindowElements();
    Form = AppMainForm;
    AppEvents = new TApplicationEvents(Form);
    // The method references hold a bare pointer to this element, so it has to outlive the events
    // that AppEvents delivers.
    AppEvents->OnIdle = MethodOf<&TZESimpleForm::FirstShow>(this);
    AppEvents->OnActivate = MethodOf<&TZESimpleForm::AppActivate>(this);
    Form->SetVisible(false);
    Control = Form;
}

TZESimpleForm::~TZESimpleForm() {
    // The base frees the form; nobody may reach it through the old name.
    if (AppMainForm == Form) AppMainForm = nullptr;
}

void TZESimpleForm::Init() {
    Form->SetVisible(false);
    Form->SetBorderStyle(static_cast<TFormBorderStyle>(BorderStyle));
    auto* menu = new TMainMenu(AppMainForm);
    Form->Menu = menu;
    menu->SetName("MainMenu1");
    menu->AutoMerge = true;
    Form->SetName(!ControlName.IsEmpty() ? ControlName : AnsiString(NamePrefix) + kol::Int2Str(NameCounter));
    ParentFont = false;
    Form->Constraints = {MaxHeight, MaxWidth, MinHeight, MinWidth};
    // The limits are assigned as one aggregate, so the form is told separately that they changed.
    Form->ConstraintsChanged();
    Form->SetBorderWidth(BorderWidth);
    Form->SetDoubleBuffered(FormDoubleBuffered);

    TWinVCL::Init();

    // Visible is parked as false during set-up; FirstShow puts the saved value back once the hooks
    // have run.
    SavedVisible = Visible;
    Visible = false;
    Form->SetVisible(false);
    Form->SetWidth(Width);
    Form->SetHeight(Height);
    Form->SetTop(-2000);  // off the screen while it is being set up
    Form->SetLeft(Left);
    Form->SetTabStop(true);
    // Keeps the low 16 bits and reads them as signed: 5 stays 5, 65535 becomes -1 and 40000
    // becomes -25536.
    Form->SetTabOrder(static_cast<std::int16_t>(TabOrder & 0xFFFF));
    Application->SetIcon(IconHandle);
    Form->SetCaption(Caption);
    Form->SetColor(FormColor);
    // Centring needs the final size, so it follows SetWidth and SetHeight. With a screen height of
    // 1080 and a form height of 300, Top becomes (1080 - 300) / 2 = 390.
    Form->SetTop((Screen->Height() - Form->Height()) / 2);
    Form->SetLeft((Screen->Width() - Form->Width()) / 2);
    Form->OnClose = MethodOf<&TZESimpleForm::CloseHandler>(this);
}

void TZESimpleForm::Run() {
    // Dispatch is on before the deferred procedures run, and both steps come before the loop
    // because Application->Run returns only when the loop ends.
    EnableDispatch();
    RunInitProcs();
    Application->Run();
}

void TZESimpleForm::FirstShow(TObject*, bool&) {
    if (!Application->Active() || Shown) return;
    // Set before the hooks run, so that an idle event arriving while one of them pumps messages
    // returns at the test above.
    Shown = true;
    Form->SetVisible(false);
    // Two full walks: each surviving element has had its place hook called before the first start
    // hook runs, so a start hook can count on the others being placed.
    CallHooks(&TWinVCL::PlaceHook);
    CallHooks(&TWinVCL::StartHook);
    Application->Restore();
    Visible = SavedVisible;
    Form->SetVisible(true);
    SendNull(OnShow);
}

void TZESimpleForm::AppActivate(TObject*) { SendNull(OnActivate); }

void TZESimpleForm::CloseHandler(TObject*, TCloseAction&) {
    // The close request at the end re-enters this handler, nested inside
    // this call; that second call ends the process.
    if (CloseCount == 1) Halt(0);
    // The input is read afresh at each request. Non-zero returns with CloseCount still 0, so a
    // later close request begins the sequence from the start.
    if (PullLinkInteger(SkipClose) != 0) return;
    // Counted before the stop hooks: from here on, another close request, even one raised by a
    // hook or an OnClose receiver, goes straight to Halt.
    CloseCount = CloseCount + 1;
    CallHooks(&TWinVCL::StopHook);
    SendNull(OnClose);
    // Dispatch is muted only after the stop hooks and OnClose, which still need their events
    // delivered.
    MuteDispatch();
    Application->Terminate();
    SendMessage(Application->Handle(), WM_CLOSE, 0, 0);
}

namespace {

[[maybe_unused]] const TElementClass& SimpleFormClass = RegisterElementClass(
    DescribeWindowOutputs(TClassBuilder<TZESimpleForm>("SimpleForm", "TZESimpleForm", "elements/window/zeSimpleForm.h",
                                                       TCreateKind::MainForm)
                              .Integer(ZE_MEMBER(TZESimpleForm, Left), 0)
                              .Integer(ZE_MEMBER(TZESimpleForm, Top), 0)
                              .Integer(ZE_MEMBER(TZESimpleForm, Width), 400)
                              .Integer(ZE_MEMBER(TZESimpleForm, Height), 300)
                              .Integer(ZE_MEMBER(TZESimpleForm, MaxHeight), 0)
                              .Integer(ZE_MEMBER(TZESimpleForm, MaxWidth), 0)
                              .Integer(ZE_MEMBER(TZESimpleForm, MinHeight), 0)
                              .Integer(ZE_MEMBER(TZESimpleForm, MinWidth), 0)
                              .Color(ZE_MEMBER(TZESimpleForm, FormColor), clBtnFace)
                              .Font(ZE_MEMBER(TZESimpleForm, Font), FontRec("MS Sans Serif", 8, 0, clBlack, 1))
                              .Boolean(ZE_MEMBER(TZESimpleForm, ParentFont), false)
                              .Boolean(ZE_MEMBER(TZESimpleForm, Visible), true)
                              .Boolean(ZE_MEMBER(TZESimpleForm, Enabled), true)
                              .Boolean(ZE_MEMBER(TZESimpleForm, FormDoubleBuffered), false)
                              .Integer(ZE_MEMBER(TZESimpleForm, TabOrder), 0)
                              .String(ZE_MEMBER(TZESimpleForm, Hint), "")
                              .Integer(ZE_MEMBER(TZESimpleForm, MarginLeft), 0)
                              .Integer(ZE_MEMBER(TZESimpleForm, MarginTop), 0)
                              .Integer(ZE_MEMBER(TZESimpleForm, MarginRight), 0)
                              .Integer(ZE_MEMBER(TZESimpleForm, MarginBottom), 0)
                              .Integer(ZE_MEMBER(TZESimpleForm, Margin), 0)
                              .Integer(ZE_MEMBER(TZESimpleForm, BorderWidth), 0)
                              .String(ZE_MEMBER(TZESimpleForm, Caption), "")
                              .Byte(ZE_MEMBER(TZESimpleForm, BorderStyle), 2)
                              .Icon(ZE_MEMBER(TZESimpleForm, IconHandle), "ZELM"))
        .Input(ZE_MEMBER(TZESimpleForm, SkipClose))
        .Output(ZE_MEMBER(TZESimpleForm, OnClose))
        .Output(ZE_MEMBER(TZESimpleForm, OnShow))
        .Output(ZE_MEMBER(TZESimpleForm, OnActivate))
        .Done());

}  // namespace
