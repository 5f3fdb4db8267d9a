// A small program of a main form and a paint box, for the end-to-end test
// of the windowing layer. Its container is written the way the generator
// writes them.
#include "app/MainBlock.h"
#include "elements/window/zePaintBoxVCL.h"
#include "elements/window/zeSimpleForm.h"

class TClassWindowDemo;
TClassWindowDemo* ClassWindowDemo = nullptr;

class TClassWindowDemo {
public:
    TClassWindowDemo() {
        ClassWindowDemo = this;

        MainForm = new TZESimpleForm(nullptr);
        MainForm->Width = 400;
        MainForm->Height = 300;
        MainForm->FormColor = clBtnFace;
        MainForm->Font = FontRec("MS Sans Serif", 8, 0, clBlack, 1);
        MainForm->Visible = true;
        MainForm->Enabled = true;
        MainForm->Caption = "Test PaintBoxVCL";
        MainForm->BorderStyle = 2;
        MainForm->Init();

        PaintBox = new TZEPaintBoxVCL(MainForm->Form);
        PaintBox->Left = 40;
        PaintBox->Top = 30;
        PaintBox->Width = 290;
        PaintBox->Height = 200;
        PaintBox->AnchorLeft = true;
        PaintBox->AnchorTop = true;
        PaintBox->AnchorRight = true;
        PaintBox->AnchorBottom = true;
        PaintBox->ClearColor = clSkyBlue;
        PaintBox->Font = FontRec("MS Sans Serif", 8, 0, clBlack, 1);
        PaintBox->Visible = true;
        PaintBox->Enabled = true;
        PaintBox->ClearOnPaint = true;
        PaintBox->Init();
    }
    ~TClassWindowDemo() {
        delete PaintBox;
        delete MainForm;
    }
    TZESimpleForm* MainForm = nullptr;
    TZEPaintBoxVCL* PaintBox = nullptr;
};

int main(int argc, char** argv) {
    PlatformStartup(argc, argv);
    WinVCL_Startup();
    zeSimpleForm_Startup();
    MainBlock(ClassWindowDemo);
}
