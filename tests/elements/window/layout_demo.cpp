// A small program of window elements placed into a cool-bar band, onto a
// tab container with a splitter, and into a bottom container, for the
// end-to-end test of placement. No element class of the system holds a cool
// bar, a tab container or a bottom container, so the container makes those
// controls itself and the elements' BandBar, TabHost and DockHost point at
// the fields that keep them. Its container is written the way the generator
// writes them.
#include "app/MainBlock.h"
#include "elements/window/zeSimpleForm.h"
#include "platform/vcl/ExtCtrls.h"

namespace {

// A window element around a plain panel of its colour.
class TDemoPanel : public TWinVCL {
public:
    TDemoPanel(TWinControl* owner, const char* name) : TWinVCL(owner) {
        auto* panel = new TPanel(owner);
        panel->SetParent(owner);
        panel->SetName(name);
        Control = panel;
    }
};

}  // namespace

class TClassLayoutDemo;
TClassLayoutDemo* ClassLayoutDemo = nullptr;

class TClassLayoutDemo {
public:
    TClassLayoutDemo() {
        ClassLayoutDemo = this;

        MainForm = new TZESimpleForm(nullptr);
        MainForm->Width = 420;
        MainForm->Height = 320;
        MainForm->FormColor = clBtnFace;
        MainForm->Font = FontRec("MS Sans Serif", 8, 0, clBlack, 1);
        MainForm->Visible = true;
        MainForm->Enabled = true;
        MainForm->Caption = "Zelmo Layout";
        MainForm->BorderStyle = 2;
        MainForm->Init();
        TForm* form = MainForm->Form;

        CoolBar = new TCoolBar(form);
        CoolBar->SetParent(form);
        CoolBar->SetAlign(alTop);
        Dock = new TPanel(form);
        Dock->SetParent(form);
        Dock->SetAlign(alBottom);
        Tabs = new TTabControl(form);
        Tabs->SetParent(form);
        Tabs->SetAlign(alClient);
        Tabs->Tabs.Add("Red");
        Tabs->Tabs.Add("Green");

        BandOne = Panel("BandOne", clYellow, 120, 24);
        BandOne->BandBar = &CoolBar;
        BandOne->BandBreak = true;
        BandOne->BandMinHeight = 24;
        BandOne->BandText = "One";
        BandOne->Init();

        BandTwo = Panel("BandTwo", clAqua, 120, 24);
        BandTwo->BandBar = &CoolBar;
        BandTwo->BandMinHeight = 24;
        BandTwo->BandText = "Two";
        BandTwo->Init();

        RedTab = Panel("RedTab", clRed, 120, 100);
        RedTab->Align = 1;
        RedTab->TabHost = &Tabs;
        RedTab->TabIndex = 0;
        RedTab->TabAlign = 1;
        RedTab->SplitterEnabled = true;
        RedTab->SplitterSize = 8;
        RedTab->SplitterAllowDrag = true;
        RedTab->SplitterButtonVisible = true;
        RedTab->SplitterButtonAlign = 1;
        RedTab->SplitterButtonWidth = 60;
        RedTab->SplitterButtonColor = clPurple;
        RedTab->SplitterArrowColor = clYellow;
        RedTab->SplitterTextureColor1 = clWhite;
        RedTab->SplitterTextureColor2 = clGray;
        RedTab->Init();

        GreenTab = Panel("GreenTab", clLime, 100, 100);
        GreenTab->TabHost = &Tabs;
        GreenTab->TabIndex = 1;
        GreenTab->TabAlign = 5;
        GreenTab->Init();

        Docked = Panel("Docked", clNavy, 100, 100);
        Docked->DockHost = &Dock;
        Docked->DockHeight = 40;
        Docked->DockAlign = 5;
        Docked->Init();
    }
    ~TClassLayoutDemo() {
        delete Docked;
        delete GreenTab;
        delete RedTab;
        delete BandTwo;
        delete BandOne;
        delete MainForm;
    }

    TZESimpleForm* MainForm = nullptr;
    TCoolBar* CoolBar = nullptr;
    TWinControl* Dock = nullptr;
    TTabControl* Tabs = nullptr;
    TDemoPanel* BandOne = nullptr;
    TDemoPanel* BandTwo = nullptr;
    TDemoPanel* RedTab = nullptr;
    TDemoPanel* GreenTab = nullptr;
    TDemoPanel* Docked = nullptr;

private:
    TDemoPanel* Panel(const char* name, TColor color, int width, int height) {
        auto* e = new TDemoPanel(MainForm->Form, name);
        e->Width = width;
        e->Height = height;
        e->Color = color;
        e->Font = FontRec("MS Sans Serif", 8, 0, clBlack, 1);
        e->Visible = true;
        e->Enabled = true;
        return e;
    }
};

int main(int argc, char** argv) {
    PlatformStartup(argc, argv);
    WinVCL_Startup();
    zeSimpleForm_Startup();
    MainBlock(ClassLayoutDemo);
}
