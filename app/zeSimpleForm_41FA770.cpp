// Generated container of the test program.
#include "app/zeSimpleForm_41FA770.h"

#include "app/MainBlock.h"
#include "platform/win32/User.h"

// Builds and frees a window with one paint box, on which a red and teal rectangle and a line of
// text are drawn. A redraw travels from the paint box's OnRedraw to the hub, whose two outputs
// call Draw on the rectangle and the text; both are linked back to the paint box for its bitmap,
// and the rectangle also to two point elements for its corners. Mouse enter and leave go to two
// separate debug elements.
TClassSimpleForm_41FA770* ClassSimpleForm_41FA770 = nullptr;

TClassSimpleForm_41FA770::TClassSimpleForm_41FA770() {
    // MainBlock discards the result of new and reaches the container through this variable alone,
    // so without this line it would run a null program.
    ClassSimpleForm_41FA770 = this;

    MainForm = new TZESimpleForm(nullptr);
    MainForm->Left = 0;
    MainForm->Top = 0;
    MainForm->Width = 400;
    MainForm->Height = 300;
    MainForm->MaxHeight = 0;
    MainForm->MaxWidth = 0;
    MainForm->MinHeight = 0;
    MainForm->MinWidth = 0;
    MainForm->FormColor = clBtnFace;
    MainForm->Font = FontRec("MS Sans Serif", 8, 0, clBlack, 1);
    MainForm->ParentFont = false;
    MainForm->Visible = true;
    MainForm->Enabled = true;
    MainForm->FormDoubleBuffered = false;
    MainForm->TabOrder = 0;
    MainForm->Hint = "";
    MainForm->MarginLeft = 0;
    MainForm->MarginTop = 0;
    MainForm->MarginRight = 0;
    MainForm->MarginBottom = 0;
    MainForm->Margin = 0;
    MainForm->BorderWidth = 0;
    MainForm->Caption = "Test PaintBoxVCL";
    MainForm->BorderStyle = 2;
    MainForm->IconHandle = LoadIcon(HInstance, "ZELM");
    MainForm->Init();

    // The owner is read from the main form element, so this block has to follow that element's.
    // The box covers 40 to 330 across and 30 to 230 down.
    PaintBoxVCL_2 = new TZEPaintBoxVCL(MainForm->Form);
    PaintBoxVCL_2->Left = 40;
    PaintBoxVCL_2->Top = 30;
    PaintBoxVCL_2->Width = 290;
    PaintBoxVCL_2->Height = 200;
    PaintBoxVCL_2->Align = 0;
    PaintBoxVCL_2->AnchorLeft = true;
    PaintBoxVCL_2->AnchorTop = true;
    PaintBoxVCL_2->AnchorRight = true;
    PaintBoxVCL_2->AnchorBottom = true;
    PaintBoxVCL_2->MarginLeft = 0;
    PaintBoxVCL_2->MarginTop = 0;
    PaintBoxVCL_2->MarginRight = 0;
    PaintBoxVCL_2->MarginBottom = 0;
    PaintBoxVCL_2->Margin = 0;
    PaintBoxVCL_2->AlignWithMargins = false;
    PaintBoxVCL_2->MaxHeight = 0;
    PaintBoxVCL_2->MaxWidth = 0;
    PaintBoxVCL_2->MinHeight = 0;
    PaintBoxVCL_2->MinWidth = 0;
    PaintBoxVCL_2->ClearColor = clSkyBlue;
    PaintBoxVCL_2->Font = FontRec("MS Sans Serif", 8, 0, clBlack, 1);
    PaintBoxVCL_2->ParentFont = false;
    PaintBoxVCL_2->ParentColor = false;
    PaintBoxVCL_2->Visible = true;
    PaintBoxVCL_2->Enabled = true;
    PaintBoxVCL_2->DoubleBuffered = false;
    PaintBoxVCL_2->TabOrder = 0;
    PaintBoxVCL_2->ControlName = "";
    PaintBoxVCL_2->AttachName = "";
    PaintBoxVCL_2->Hint = "";
    PaintBoxVCL_2->ClearOnPaint = true;
    PaintBoxVCL_2->Init();

    // Both points stay 0 here; the corners (10, 10) and (250, 150) come from PointXY_4 and
    // PointXY_5 through the links made at the end.
    Img_Rectangle_3 = new TZEImg_Rectangle();
    Img_Rectangle_3->Point1 = 0;
    Img_Rectangle_3->Point2 = 0;
    Img_Rectangle_3->Point2AsOffset = false;
    Img_Rectangle_3->SetDrawSource(0);
    Img_Rectangle_3->Size = 5;
    Img_Rectangle_3->CornerWidth = 5;
    Img_Rectangle_3->CornerHeight = 5;
    Img_Rectangle_3->Color = clRed;
    Img_Rectangle_3->BgColor = clTeal;
    Img_Rectangle_3->Transparent = 1;

    PointXY_4 = new TZEPointXY();
    PointXY_4->X = 10;
    PointXY_4->Y = 10;

    PointXY_5 = new TZEPointXY();
    PointXY_5->X = 250;
    PointXY_5->Y = 150;

    Img_Text_6 = new TZEImg_Text();
    Img_Text_6->X = 25;
    Img_Text_6->Y = 50;
    Img_Text_6->SetDrawSource(0);
    Img_Text_6->SetFont(FontRec("Arial Black", 24, 1, clYellow, 204));
    Img_Text_6->Text = "Zelmo VCL!";

    Hub_7 = new TZEHub();
    // The count covers the outputs linked below, OnEvent[0] and OnEvent[1]; linking another output
    // means raising it first.
    Hub_7->SetOutCount(2);

    Debug_8 = new TZEDebug();
    Debug_8->Delay = 100;
    Debug_8->PointName1 = "WEPoint";
    Debug_8->PointName2 = "VDPoint";
    Debug_8->PointName3 = "";
    Debug_8->LogSize = 0;
    Debug_8->LogFormat = "%time Type = %type : %data";
    Debug_8->RegisterPoints(true);
    Debug_8->PauseOnTrace = false;

    // Set up exactly like Debug_8; the two differ only in the mouse event linked to them.
    Debug_9 = new TZEDebug();
    Debug_9->Delay = 100;
    Debug_9->PointName1 = "WEPoint";
    Debug_9->PointName2 = "VDPoint";
    Debug_9->PointName3 = "";
    Debug_9->LogSize = 0;
    Debug_9->LogFormat = "%time Type = %type : %data";
    Debug_9->RegisterPoints(true);
    Debug_9->PauseOnTrace = false;

    // Links hold the target's address, and this one points forward to a hub created five elements
    // after the paint box, so filling it any earlier would store a null target.
    FillLink<&TZEHub::Fire>(PaintBoxVCL_2->OnRedraw, Hub_7);
    FillLink<&TZEDebug::Trace>(PaintBoxVCL_2->OnMouseEnter, Debug_8);
    FillLink<&TZEDebug::Trace>(PaintBoxVCL_2->OnMouseLeave, Debug_9);
    FillLink<&TZEPaintBoxVCL::Bitmap>(Img_Rectangle_3->Bitmap, PaintBoxVCL_2);
    FillLink<&TZEPointXY::Point>(Img_Rectangle_3->Point1Link, PointXY_4);
    FillLink<&TZEPointXY::Point>(Img_Rectangle_3->Point2Link, PointXY_5);
    FillLink<&TZEPaintBoxVCL::Bitmap>(Img_Text_6->Bitmap, PaintBoxVCL_2);
    // The text starts at (25, 50), inside the rectangle, so whichever of the two draws later
    // covers the other where they overlap.
    FillLink<&TZEImg_Rectangle::Draw>(Hub_7->OnEvent[0], Img_Rectangle_3);
    FillLink<&TZEImg_Text::Draw>(Hub_7->OnEvent[1], Img_Text_6);
}

// The paint box goes before the form that owns it. The program-wide variable is left as it is;
// MainBlock clears it after the delete.
TClassSimpleForm_41FA770::~TClassSimpleForm_41FA770() {
    delete Debug_9;
    delete Debug_8;
    delete Hub_7;
    delete Img_Text_6;
    delete PointXY_5;
    delete PointXY_4;
    delete Img_Rectangle_3;
    delete PaintBoxVCL_2;
    delete MainForm;
}
