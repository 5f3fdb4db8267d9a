// Generated container of the test program: its nine elements, their
// property values and their nine links.
#pragma once

#include "elements/draw/zeHub.h"
#include "elements/draw/zeImg_Rectangle.h"
#include "elements/draw/zeImg_Text.h"
#include "elements/draw/zePointXY.h"
#include "elements/trace/zeDebug.h"
#include "elements/window/zePaintBoxVCL.h"
#include "elements/window/zeSimpleForm.h"

class TClassSimpleForm_41FA770 {
public:
    TClassSimpleForm_41FA770();
    ~TClassSimpleForm_41FA770();

    TZESimpleForm* MainForm = nullptr;
    TZEPaintBoxVCL* PaintBoxVCL_2 = nullptr;
    TZEImg_Rectangle* Img_Rectangle_3 = nullptr;
    TZEPointXY* PointXY_4 = nullptr;
    TZEPointXY* PointXY_5 = nullptr;
    TZEImg_Text* Img_Text_6 = nullptr;
    TZEHub* Hub_7 = nullptr;
    TZEDebug* Debug_8 = nullptr;
    TZEDebug* Debug_9 = nullptr;
};

extern TClassSimpleForm_41FA770* ClassSimpleForm_41FA770;
